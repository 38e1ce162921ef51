#pragma once
// Plays a video clip or a local file: decoding runs on the player's decode thread, and every
// frame the player (on the main thread) moves its clock and presents the last decoded frame
// due at that time. So the frame shown for a time depends only on what has been decoded; the
// frame loop never waits for the decoder.
//
// Time reference: Internal runs on the frame loop's game clock times the playback speed;
// External follows ExternalReferenceTime (the audio clock or a director), seeking when it
// jumps. The sound (the file's first audio track, at speed 1 only: there is no time
// stretching) follows the picture and is resynced when it drifts by more than 0.1 s.
// Events are delivered on the main thread.
#include "engine/audio/AudioSource.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Subject.h"
#include "engine/render/Renderer.h"
#include "engine/video/VideoCamera.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoDecodeThread.h"

#include <memory>
#include <string>

namespace Engine {

class VideoPlayer;

enum class VideoSource { VideoClip, Url };
enum class VideoTimeReference { Internal, External };
enum class VideoRenderMode { CameraFarPlane, CameraNearPlane, RenderTexture };
enum class VideoAudioOutputMode { None, Direct, AudioSource };

struct VideoPlayerError {
  VideoPlayer* Player;
  std::string Message;
};

struct VideoFrameReady {
  VideoPlayer* Player;
  std::int64_t Frame;
};

class VideoPlayer : public Component {
  HALFDAY_COMPONENT(VideoPlayer, "Engine.VideoPlayer")

 public:
  ~VideoPlayer() override;

  // Source. Changing it stops the player.
  VideoSource Source() const { return _source; }
  void SetSource(VideoSource source);
  const std::shared_ptr<const VideoClip>& Clip() const { return _clip; }
  void SetClip(std::shared_ptr<const VideoClip> clip);
  const std::string& Url() const { return _url; }
  void SetUrl(std::string url);

  bool playOnAwake = false;
  // The clock waits until the first frame is shown.
  bool waitForFirstFrame = true;
  // Late frames are skipped to keep time; otherwise every frame is shown and the clock waits
  // for the decoder.
  bool skipOnDrop = true;
  bool IsLooping() const { return _loop; }
  void SetLooping(bool loop);
  double PlaybackSpeed() const { return _speed; }
  // Clamped to [0, 10]; NaN is ignored.
  void SetPlaybackSpeed(double speed);

  // Opens the file and decodes the first frame; nothing while preparing or prepared.
  void Prepare();
  bool IsPrepared() const { return _prepared; }
  bool IsPreparing() const { return _thread && !_prepared && !_failed; }
  // Prepares first when needed; resumes when paused.
  void Play();
  void Pause();
  // Releases the decoder: IsPrepared() turns false and the time goes back to 0.
  void Stop();
  bool IsPlaying() const { return _playing; }
  bool IsPaused() const { return _paused; }

  // Seconds into the video; setting it seeks (the frame shown there appears once decoded).
  double Time() const;
  void SetTime(double seconds);
  // The frame shown (-1 before the first); setting it seeks to that frame.
  std::int64_t Frame() const { return _frame; }
  void SetFrame(std::int64_t frame);
  std::int64_t FrameCount() const { return _info.FrameCount; }
  double FrameRate() const { return _info.FrameRate; }
  double Length() const { return _info.Length; }
  int Width() const { return _info.Width; }
  int Height() const { return _info.Height; }
  int AudioTrackCount() const { return _info.AudioTrackCount; }

  VideoTimeReference TimeReference() const { return _timeReference; }
  void SetTimeReference(VideoTimeReference reference) { _timeReference = reference; }
  double ExternalReferenceTime() const { return _externalTime; }
  void SetExternalReferenceTime(double seconds) { _externalTime = seconds; }

  // Output.
  VideoRenderMode RenderMode() const { return _renderMode; }
  void SetRenderMode(VideoRenderMode mode);
  VideoCamera* TargetCamera() const { return CameraAlive() ? _camera : nullptr; }
  void SetTargetCamera(VideoCamera* camera);
  float TargetCameraAlpha() const { return _layer.Alpha; }
  void SetTargetCameraAlpha(float alpha) { _layer.Alpha = alpha; }
  VideoAspectRatio AspectRatio() const { return _layer.AspectRatio; }
  void SetAspectRatio(VideoAspectRatio mode);
  // A texture of `renderer` the picture is drawn into (fitted by the aspect ratio).
  void SetTargetTexture(Renderer* renderer, TextureId texture);
  TextureId TargetTexture() const { return _targetTexture; }
  // The texture the picture is in now (the target texture, or the camera plane's own).
  TextureId Texture() const;
  // The frame shown, in RGBA (empty before the first); converted from its planes when first
  // asked for, since planes go to the camera's texture as they are.
  const PixelImage& FrameImage() const;

  // Audio. Only track 0 is played.
  VideoAudioOutputMode AudioOutputMode() const { return _audioMode; }
  void SetAudioOutputMode(VideoAudioOutputMode mode);
  void SetTargetAudioSource(int track, Ref<AudioSource> source);
  Ref<AudioSource> GetTargetAudioSource(int track) const;
  // The source the sound plays through now (own one when direct); null when silent.
  AudioSource* ActiveAudioSource() const;

  // Events.
  Observable<VideoPlayer*> PrepareCompleted() const { return _prepareCompleted.AsObservable(); }
  Observable<VideoPlayerError> ErrorReceived() const { return _errorReceived.AsObservable(); }
  Observable<VideoFrameReady> FrameReady() const { return _frameReady.AsObservable(); }
  // At the end of the video: each lap when looping, once otherwise.
  Observable<VideoPlayer*> LoopPointReached() const { return _loopPointReached.AsObservable(); }

  // Diagnostics and tests: decoded frames waiting; frames skipped since prepared; whether the
  // frame due `seconds` of playback from now is already known (decoded, or the decoder ended).
  std::size_t QueuedFrames() const { return _thread ? _thread->Queued() : 0; }
  std::int64_t SkippedFrames() const { return _skipped; }
  bool IsDecodedAhead(double seconds) const;
  static constexpr double AudioResyncThreshold = 0.1;

 protected:
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  void FirstFrame() override;

 private:
  std::string SourcePath() const;
  void Fail(const std::string& message);
  void Release();
  void ReleaseThread();
  void AdvanceClock(double dt);
  void PresentDueFrames();
  void Present(QueuedFrame frame);
  void CheckEnd();
  void SyncAudio();
  VideoOutputTarget OutputTarget() const;
  void UpdateOutputGeometry();
  void UploadFrame();
  void SeekInternal(double seconds, std::int64_t frame);
  void DetachLayer();
  bool CameraAlive() const { return _camera && !_cameraLifetime.expired(); }

  VideoSource _source = VideoSource::VideoClip;
  std::shared_ptr<const VideoClip> _clip;
  std::string _url;
  bool _loop = false;
  double _speed = 1;

  std::unique_ptr<VideoDecodeThread> _thread;
  VideoStreamInfo _info;
  bool _prepared = false;
  bool _failed = false;
  bool _playing = false;
  bool _paused = false;
  bool _awaitingSeek = false;  // the clock holds until the seek's first frame arrives
  bool _ended = false;
  double _clock = 0;      // stream time (grows across laps)
  double _lapOffset = 0;  // stream time of the current lap's start
  int _lap = 0;
  std::int64_t _frame = -1;
  std::int64_t _pendingFrame = -1;  // a frame asked for before the frame rate was known
  std::int64_t _skipped = 0;
  QueuedFrame _current;
  mutable PixelImage _currentRgba;  // FrameImage of a planar frame
  mutable bool _currentRgbaStale = false;

  VideoTimeReference _timeReference = VideoTimeReference::Internal;
  double _externalTime = 0;

  VideoRenderMode _renderMode = VideoRenderMode::CameraFarPlane;
  VideoCamera* _camera = nullptr;
  std::weak_ptr<const void> _cameraLifetime;
  VideoCameraLayer _layer;
  bool _layerAttached = false;
  TextureId _ownTexture = 0;  // made in the camera's renderer
  Renderer* _targetRenderer = nullptr;
  TextureId _targetTexture = 0;

  VideoAudioOutputMode _audioMode = VideoAudioOutputMode::Direct;
  Ref<AudioSource> _targetSource;
  Ref<GameObject> _directAudioObject;
  std::shared_ptr<AudioClip> _audioClip;
  bool _audioStarted = false;

  Subject<VideoPlayer*> _prepareCompleted{"VideoPlayer.PrepareCompleted"};
  Subject<VideoPlayerError> _errorReceived{"VideoPlayer.ErrorReceived"};
  Subject<VideoFrameReady> _frameReady{"VideoPlayer.FrameReady"};
  Subject<VideoPlayer*> _loopPointReached{"VideoPlayer.LoopPointReached"};
};

}  // namespace Engine
