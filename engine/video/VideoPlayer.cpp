/*
 * Plays a video against its own clock, with decoding left to a VideoDecodeThread. Prepare starts
 * the thread; each Update then takes up the file's info once it is open, advances the clock,
 * presents the frames that have come due, looks for the end and lines the sound up with the
 * picture. _clock is stream time, growing across laps, and _lapOffset turns it into time in the
 * file. After a seek _awaitingSeek holds the clock until the new frame is presented. Event
 * handlers may stop the player in the middle of an Update, which clears _thread.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/audio/AudioMixer.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
// Clock and frame times are sums of doubles; a frame due "now" must not slip a tick.
constexpr double TimeEpsilon = 1e-6;
}  // namespace

VideoPlayer::~VideoPlayer() { DetachLayer(); }

void VideoPlayer::SetSource(VideoSource source) {
  if (source == _source) return;
  Stop();
  _source = source;
}

// Stops playback even when the clip is the same one, unlike SetSource.
void VideoPlayer::SetClip(std::shared_ptr<const VideoClip> clip) {
  Stop();
  _clip = std::move(clip);
}

void VideoPlayer::SetUrl(std::string url) {
  Stop();
  _url = std::move(url);
}

std::string VideoPlayer::SourcePath() const {
  if (_source == VideoSource::VideoClip) return _clip ? _clip->Path : std::string();
  return _url;
}

void VideoPlayer::SetLooping(bool loop) {
  _loop = loop;
  // A running thread is told at once; a later one gets _loop from Prepare.
  if (_thread) _thread->SetLoop(loop);
}

void VideoPlayer::SetPlaybackSpeed(double speed) {
  // std::clamp would let a NaN through.
  if (std::isnan(speed)) return;
  _speed = std::clamp(speed, 0.0, 10.0);
}

void VideoPlayer::Prepare() {
  // Does nothing while a thread exists, so repeated calls are harmless; after a failure the thread
  // is gone and this starts afresh.
  if (_thread) return;
  _failed = false;
  _thread = std::make_unique<VideoDecodeThread>(SourcePath(), VideoDecodeThread::DefaultCapacity,
                                                _audioMode != VideoAudioOutputMode::None, OutputTarget());
  _thread->SetLoop(_loop);
  // A time or frame set before preparing is where decoding starts.
  if (_pendingFrame >= 0) {
    _thread->SeekToFrame(_pendingFrame);
    _awaitingSeek = true;
  } else if (_clock > 0) {
    _thread->SeekToTime(_clock);
    _awaitingSeek = true;
  }
}

void VideoPlayer::Play() {
  if (!_thread) Prepare();
  // Playing again after the end starts over from the beginning.
  if (_ended) SeekInternal(0, -1);
  _playing = true;
  _paused = false;
}

void VideoPlayer::Pause() {
  // Pausing an unprepared player opens the file as well: due frames are presented even while the
  // clock stands, so the first picture still appears.
  if (!_thread) Prepare();
  _playing = false;
  _paused = true;
}

// Goes back to the beginning and takes the picture off the camera. Release alone, as Fail uses it,
// leaves the clock, the frame number and the layer as they were.
void VideoPlayer::Stop() {
  Release();
  DetachLayer();
  _clock = 0;
  _pendingFrame = -1;
  _frame = -1;
}

void VideoPlayer::Release() {
  // The sound is stopped only if this player started it, since a target source may be in use by
  // others.
  if (AudioSource* source = ActiveAudioSource(); source && _audioStarted) source->Stop();
  _audioStarted = false;
  _audioClip.reset();
  ReleaseThread();
  _current = QueuedFrame();
  _currentRgba = PixelImage();
  _currentRgbaStale = false;
  _prepared = false;
  _playing = false;
  _paused = false;
  _ended = false;
  _awaitingSeek = false;
  _lap = 0;
  _lapOffset = 0;
  _info = {};
}

void VideoPlayer::ReleaseThread() {
  if (!_thread) return;
  // Joining waits for the frame being decoded; a worker does that, not the frame loop.
  std::shared_ptr<VideoDecodeThread> thread(std::move(_thread));
  thread->RequestStop();
  // Without a runtime there are no workers; the thread is then joined here, as the local pointer
  // goes out of scope.
  if (!Runtime::HasCurrent()) return;
  // Copies of this function share one thread object, so the join happens once, when the last
  // holder lets go.
  auto drop = [thread]() mutable { thread.reset(); };
  Runtime::Current().Workers().Submit(drop, drop);
}

void VideoPlayer::Fail(const std::string& message) {
  Log::Error("Video player '{}': {}", Owner().Name(), message);
  // Handlers are told last, when the state is already reset, so one of them may prepare the player
  // again.
  Release();
  _failed = true;
  _errorReceived.OnNext(VideoPlayerError{this, message});
}

double VideoPlayer::Time() const {
  // With a lap offset of 20 and the clock at 23.5, the time in the file is 3.5.
  double t = std::max(0.0, _clock - _lapOffset);
  if (_info.Length > 0) t = std::min(t, _info.Length);
  return t;
}

void VideoPlayer::SetTime(double seconds) {
  // std::max(0.0, NaN) gives 0, so a NaN would otherwise become a seek to the start.
  if (std::isnan(seconds)) return;
  SeekInternal(std::max(0.0, seconds), -1);
}

void VideoPlayer::SetFrame(std::int64_t frame) { SeekInternal(0, std::max<std::int64_t>(0, frame)); }

// A frame of 0 or more is the target and `seconds` is ignored; a negative one means seek by time.
// The sound is stopped here and SyncAudio starts it again at the new place.
void VideoPlayer::SeekInternal(double seconds, std::int64_t frame) {
  _ended = false;
  _lap = 0;
  _lapOffset = 0;
  if (AudioSource* source = ActiveAudioSource(); source && _audioStarted) source->Stop();
  _audioStarted = false;
  if (!_thread || _info.FrameRate <= 0) {
    // Not open yet: remembered, applied when decoding starts (a frame's time once the frame
    // rate is known).
    _pendingFrame = frame;
    _clock = frame >= 0 ? 0 : seconds;
    if (_thread) {
      if (frame >= 0) _thread->SeekToFrame(frame);
      else _thread->SeekToTime(seconds);
      _awaitingSeek = true;
    }
    return;
  }
  _pendingFrame = -1;
  if (frame >= 0) {
    if (_info.FrameCount > 0) frame = std::min(frame, _info.FrameCount - 1);
    _thread->SeekToFrame(frame);
    // The clock moves to the target at once, so Time() reports it and the frame sought is already
    // due when it arrives.
    _clock = double(frame) / _info.FrameRate;
  } else {
    if (_info.Length > 0) seconds = std::min(seconds, _info.Length);
    _thread->SeekToTime(seconds);
    _clock = seconds;
  }
  _awaitingSeek = true;
}

// Whether every frame due within the next `seconds` is decoded. Failed and ended threads answer
// true, because nothing more will come and a caller waiting for it would wait forever.
bool VideoPlayer::IsDecodedAhead(double seconds) const {
  if (!_thread) return false;
  const auto status = _thread->GetStatus();
  if (status == VideoDecodeThread::Status::Failed) return true;
  if (status == VideoDecodeThread::Status::Opening) return false;
  if (_thread->Ended()) return true;
  const double through = _clock + seconds + TimeEpsilon;
  const auto back = _thread->BackTime();
  // With the clock at 2.0 and 0.1 s asked for, the last queued frame must start after 2.1; one
  // starting exactly there might have a successor that is needed too.
  if (back) return *back > through;
  return !_awaitingSeek && _frame >= 0 && _current.StreamTime > through;
}

void VideoPlayer::FirstFrame() {
  if (playOnAwake) Play();
}

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::OnDestroy() {
  Stop();
  // The texture was made by this camera's renderer, so it can only be destroyed while the camera
  // lives. Stop has already detached the layer that shows it.
  if (_ownTexture && CameraAlive()) _camera->Inner().DestroyTexture(_ownTexture);
  _ownTexture = 0;
  if (Alive(_directAudioObject)) GameObject::Destroy(_directAudioObject);
}

void VideoPlayer::Update() {
  if (!_thread) return;
  const auto status = _thread->GetStatus();
  if (status == VideoDecodeThread::Status::Opening) return;
  if (status == VideoDecodeThread::Status::Failed) {
    Fail(_thread->Error());
    return;
  }
  // A zero rate marks info not taken up yet; the decoder refuses files without a rate, so this
  // runs once per open.
  if (_info.FrameRate <= 0) {
    _info = _thread->Info();
    _audioClip = _thread->Audio();
    // Only now can a frame number set earlier become a time: frame 50 at 25 frames per second puts
    // the clock at 2 s.
    if (_pendingFrame >= 0) {
      const std::int64_t last = _info.FrameCount > 0 ? _info.FrameCount - 1 : _pendingFrame;
      _clock = double(std::min(_pendingFrame, last)) / _info.FrameRate;
      _pendingFrame = -1;
    }
  }
  AdvanceClock(Runtime::Current().Time().DeltaTime);
  PresentDueFrames();
  // A decode error is reported only once the queue is empty, so the frames decoded before it are
  // still shown.
  if (_thread->Ended() && !_thread->FrontTime()) {
    if (const std::string error = _thread->Error(); !error.empty()) {
      Fail(error);
      return;
    }
    if (_frame < 0 && !_awaitingSeek) {
      Fail("the video has no frames: " + SourcePath());
      return;
    }
  }
  // Prepared means that a first frame has been presented, not merely that the file is open.
  if (!_prepared && _frame >= 0) {
    _prepared = true;
    _prepareCompleted.OnNext(this);
    if (!_thread) return;  // a handler stopped the player
  }
  CheckEnd();
  SyncAudio();
  // -1e300 makes no frame late. It is used while paused or seeking, and when every frame must be
  // shown.
  _thread->SetDropBefore(skipOnDrop && _playing && !_awaitingSeek ? _clock : -1e300);
}

void VideoPlayer::AdvanceClock(double dt) {
  if (!_playing || _awaitingSeek || _ended) return;
  // The clock does not start before there is a picture, so a slow open does not skip the
  // beginning.
  if (waitForFirstFrame && _frame < 0) return;
  const double frameDuration = 1.0 / _info.FrameRate;
  if (_timeReference == VideoTimeReference::External) {
    double target = std::max(0.0, _externalTime);
    if (_info.Length > 0 && !_loop) target = std::min(target, _info.Length);
    const double now = Time();
    // How far ahead decoded frames can reach: (6 + 1) frames, or 0.28 s at 25 frames per second.
    const double reach = double(VideoDecodeThread::DefaultCapacity + 1) * frameDuration;
    // A jump back or beyond what is decoded ahead is a seek; the clock never runs backwards
    // by less, so frames dropped as late stay late.
    if (target < now - frameDuration || target > now + reach) SeekInternal(target, -1);
    else if (target > now) _clock = _lapOffset + target;
    return;
  }
  double proposed = _clock + dt * _speed;
  // With a frame at 1.00 shown and 25 frames per second, the clock goes no further than 1.04 until
  // the next one is decoded. Without a first frame it stays where it is.
  if (!skipOnDrop && !_thread->FrontTime() && !_thread->Ended()) {
    // The next frame is not decoded yet: the clock waits at its start.
    proposed = std::min(proposed, _frame >= 0 ? _current.StreamTime + frameDuration : _clock);
  }
  // The limit above may lie behind the clock; the clock then stands still instead of going back.
  _clock = std::max(_clock, proposed);
}

void VideoPlayer::PresentDueFrames() {
  bool have = false;
  QueuedFrame due;
  // Takes all frames that are due and presents only the last. With the clock at 1.10 and frames at
  // 1.00, 1.04 and 1.08 queued, the one at 1.08 is shown and two are counted as skipped.
  for (auto front = _thread->FrontTime(); front && *front <= _clock + TimeEpsilon; front = _thread->FrontTime()) {
    if (have) {
      // The clock is set two epsilons back because the due test adds one; a single one could leave
      // the next frame due at once.
      if (!skipOnDrop) {
        // Every frame is shown: hold the clock just before the next one.
        _clock = std::min(_clock, *front - 2 * TimeEpsilon);
        break;
      }
      ++_skipped;
      _thread->Recycle(std::move(due.Picture));
    }
    due = _thread->Pop();
    have = true;
  }
  if (have) Present(std::move(due));
}

void VideoPlayer::Present(QueuedFrame frame) {
  const bool newLap = frame.Lap != _lap;
  if (newLap) {
    _lap = frame.Lap;
    // The first frame of a lap gives its offset: stream time 20.0 at file time 0.0 makes 20.
    _lapOffset = frame.StreamTime - frame.Time;
  }
  // The old picture's buffers go back to the thread before the new frame takes their place.
  _thread->Recycle(std::move(_current.Picture));
  _current = std::move(frame);
  // Planes are turned into RGBA only when FrameImage is asked for it, so frames shown as YUV cost
  // no conversion.
  _currentRgbaStale = _current.Picture.Planar;
  _frame = _current.Index;
  _awaitingSeek = false;
  UploadFrame();
  _frameReady.OnNext(VideoFrameReady{this, _frame});
  if (newLap) {
    // The clip does not loop by itself; clearing _audioStarted lets SyncAudio start it again at
    // the new lap's time.
    if (AudioSource* source = ActiveAudioSource(); source && _audioStarted) source->Stop();
    _audioStarted = false;
    _loopPointReached.OnNext(this);
  }
}

void VideoPlayer::CheckEnd() {
  if (!_thread || _ended || _awaitingSeek || _frame < 0) return;
  if (!_thread->Ended() || _thread->FrontTime()) return;
  const double end = _thread->EndTime();
  // The last frame stays for its full duration: the end comes when the clock reaches the frame's
  // end, not its start.
  if (_clock + TimeEpsilon < end) return;
  _clock = end;
  _ended = true;
  const bool wasPlaying = _playing;
  _playing = false;
  if (AudioSource* source = ActiveAudioSource(); source && _audioStarted) source->Stop();
  _audioStarted = false;
  // _ended and _playing are settled before handlers run, so one that calls Play starts over from
  // the beginning. Reaching the end while paused, as after a seek, raises no event.
  if (wasPlaying) _loopPointReached.OnNext(this);
}

// Audio ------------------------------------------------------------------------------------

void VideoPlayer::SetAudioOutputMode(VideoAudioOutputMode mode) {
  if (mode == _audioMode) return;
  // Must come before the mode changes, because ActiveAudioSource picks the source by mode and
  // would no longer find the old one.
  if (AudioSource* source = ActiveAudioSource(); source && _audioStarted) source->Stop();
  _audioStarted = false;
  const bool hadAudio = _audioMode != VideoAudioOutputMode::None;
  _audioMode = mode;
  // The sound track is opened with the picture; turning sound on needs a fresh open.
  if (!hadAudio && mode != VideoAudioOutputMode::None && _thread) {
    Log::Warning("Video player '{}': sound turned on after preparing; it plays from the next prepare",
                 Owner().Name());
  }
}

void VideoPlayer::SetTargetAudioSource(int track, Ref<AudioSource> source) {
  if (track != 0) {
    Log::Warning("Video player '{}': only the first audio track is played (track {} ignored)", Owner().Name(), track);
    return;
  }
  if (AudioSource* old = ActiveAudioSource(); old && _audioStarted && _audioMode == VideoAudioOutputMode::AudioSource)
    old->Stop();
  // In Direct mode the flag speaks of the player's own source, which this call does not touch.
  if (_audioMode == VideoAudioOutputMode::AudioSource) _audioStarted = false;
  _targetSource = std::move(source);
}

Ref<AudioSource> VideoPlayer::GetTargetAudioSource(int track) const { return track == 0 ? _targetSource : nullptr; }

AudioSource* VideoPlayer::ActiveAudioSource() const {
  switch (_audioMode) {
    case VideoAudioOutputMode::None: return nullptr;
    case VideoAudioOutputMode::AudioSource: return Alive(_targetSource) ? _targetSource.get() : nullptr;
    case VideoAudioOutputMode::Direct:
      if (!Alive(_directAudioObject)) return nullptr;
      return _directAudioObject->GetComponent<AudioSource>().get();
  }
  return nullptr;
}

void VideoPlayer::SyncAudio() {
  if (!_audioClip || _audioMode == VideoAudioOutputMode::None) return;
  if (_audioMode == VideoAudioOutputMode::Direct && !Alive(_directAudioObject)) {
    _directAudioObject = GameObject::Create("video audio", OwnerRef());
    auto source = _directAudioObject->AddComponent<AudioSource>();
    if (AudioMixer* mixer = AudioMixer::Current()) source->SetOutputGroup(mixer->FindGroup("Video"));
  }
  AudioSource* source = ActiveAudioSource();
  if (!source) return;
  const double now = Time();
  // No time stretching: the sound plays at speed 1 only.
  const bool audible = _playing && !_awaitingSeek && _frame >= 0 && std::abs(_speed - 1.0) < 1e-9 &&
                       now < _audioClip->Length();
  if (!audible) {
    // _audioStarted stays set, so the sound is taken up again below once it is audible.
    if (_audioStarted && source->IsPlaying()) source->Pause();
    return;
  }
  if (source->Clip() != _audioClip) {
    if (_audioStarted) source->Stop();
    source->SetClip(_audioClip);
    _audioStarted = false;
  }
  if (!_audioStarted) {
    source->SetLoop(false);
    source->Stop();
    source->SetTime(now);
    source->Play();
    _audioStarted = true;
    return;
  }
  // Resumed after a pause or a change of speed: the picture may have moved on meanwhile.
  if (source->IsPaused() || !source->IsPlaying() || std::abs(source->Time() - now) > AudioResyncThreshold) {
    // Drift within AudioResyncThreshold is left alone; beyond it the sound jumps to the picture's
    // time.
    source->Stop();
    source->SetTime(now);
    source->Play();
  }
}

// Output -----------------------------------------------------------------------------------

void VideoPlayer::SetRenderMode(VideoRenderMode mode) {
  if (mode == _renderMode) return;
  DetachLayer();
  _renderMode = mode;
  _layer.Plane = mode == VideoRenderMode::CameraNearPlane ? VideoCameraPlane::Near : VideoCameraPlane::Far;
  UpdateOutputGeometry();
  UploadFrame();
}

void VideoPlayer::SetTargetCamera(VideoCamera* camera) {
  // The same address with an expired lifetime is not the same camera: a new one may have been
  // created where the old one was.
  if (camera == _camera && CameraAlive()) return;
  DetachLayer();
  // Texture ids belong to the old camera's renderer. If that camera is gone, the id is simply
  // forgotten.
  if (_ownTexture && CameraAlive()) _camera->Inner().DestroyTexture(_ownTexture);
  _ownTexture = 0;
  _camera = camera;
  _cameraLifetime = camera ? camera->Lifetime() : std::weak_ptr<const void>();
  UploadFrame();
}

void VideoPlayer::SetAspectRatio(VideoAspectRatio mode) {
  _layer.AspectRatio = mode;
  UpdateOutputGeometry();
}

void VideoPlayer::SetTargetTexture(Renderer* renderer, TextureId texture) {
  _targetRenderer = renderer;
  _targetTexture = renderer ? texture : 0;
  UpdateOutputGeometry();
}

TextureId VideoPlayer::Texture() const {
  return _renderMode == VideoRenderMode::RenderTexture ? _targetTexture : _ownTexture;
}

// Only a target texture fixes the decoded size. For a camera it stays empty, giving the video's
// own size, and the layer carries the aspect mode.
VideoOutputTarget VideoPlayer::OutputTarget() const {
  VideoOutputTarget target;
  if (_renderMode == VideoRenderMode::RenderTexture && _targetRenderer && _targetTexture) {
    const Vector2 size = _targetRenderer->TextureSize(_targetTexture);
    target = {int(size.x), int(size.y), _layer.AspectRatio};
  }
  return target;
}

void VideoPlayer::UpdateOutputGeometry() {
  if (_thread) _thread->SetOutput(OutputTarget());
}

void VideoPlayer::DetachLayer() {
  if (CameraAlive() && _layerAttached) _camera->RemoveLayer(_layer);
  _layerAttached = false;
}

const PixelImage& VideoPlayer::FrameImage() const {
  if (!_current.Picture.Planar) return _current.Picture.Image;
  // Converts at most once per frame; Present marks the copy stale when a planar frame arrives.
  if (_currentRgbaStale) {
    _current.Picture.Planes.ToRgba(_currentRgba);
    _currentRgbaStale = false;
  }
  return _currentRgba;
}

void VideoPlayer::UploadFrame() {
  const VideoPicture& picture = _current.Picture;
  if (picture.Empty()) return;
  if (_renderMode == VideoRenderMode::RenderTexture) {
    if (!_targetRenderer || !_targetTexture) return;
    // Frames decoded before the texture was set come at the video's size: skipped.
    const Vector2 size = _targetRenderer->TextureSize(_targetTexture);
    if (int(size.x) == picture.Width() && int(size.y) == picture.Height())
      _targetRenderer->UpdateTexture(_targetTexture, FrameImage());
    return;
  }
  if (!CameraAlive()) return;
  Renderer& renderer = _camera->Inner();
  // A texture of another kind or size is made anew.
  const bool updated = _ownTexture && (picture.Planar ? renderer.UpdateYuvTexture(_ownTexture, picture.Planes)
                                                      : renderer.UpdateTexture(_ownTexture, picture.Image));
  // A failed update, or no texture yet, leads here; the old texture is destroyed first so its id
  // is not lost.
  if (!updated) {
    if (_ownTexture) renderer.DestroyTexture(_ownTexture);
    _ownTexture = picture.Planar ? renderer.CreateYuvTexture(picture.Planes) : renderer.CreateTexture(picture.Image);
  }
  _layer.Texture = _ownTexture;
  _layer.VideoWidth = picture.Width();
  _layer.VideoHeight = picture.Height();
  // Attached once; later frames only change the fields of _layer set above.
  if (!_layerAttached) {
    _camera->AddLayer(_layer);
    _layerAttached = true;
  }
}

}  // namespace Engine
