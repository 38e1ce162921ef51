#pragma once
// The "Video" track kind: each clip gets its own hidden video player when the director builds
// its graph, and the track's mixer starts a clip's preparation `preloadTime` before it begins.
// A clip shows a video clip asset or, in URL mode, a file under the data folder, where the
// video packs are extracted. Every player is announced on OnVideoPlayerCreated so the clip
// player can catch and prepare it ahead of the start.
#include "engine/audio/AudioMixer.h"
#include "engine/reactive/Subject.h"
#include "engine/timeline/ExposedReference.h"
#include "engine/timeline/TrackType.h"
#include "engine/video/VideoPlayer.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace Halfday {

enum class VideoMode { VideoClip = 0, URL = 1 };
enum class RenderMode { CameraFarPlane = 0, CameraNearPlane = 1 };
enum class LoopTargetSpace { PlayableTime = 0, ClipTime = 1 };

// What the scene hands the video clips: where URL files live, the camera they draw on, the
// clips and textures it knows by name.
struct VideoPlaybackScene {
  std::filesystem::path DataFolder;
  Engine::VideoCamera* MainCamera = nullptr;
  std::function<std::shared_ptr<const Engine::VideoClip>(const std::string&)> FindVideoClip;
  Engine::Renderer* TextureRenderer = nullptr;
  std::function<Engine::TextureId(const std::string&)> FindTexture;
  // By the name an audioMixerGroup reference's default holds.
  std::function<Engine::AudioMixerGroup*(const std::string&)> FindMixerGroup;
};

class VideoPlayableAsset : public Engine::ClipAsset {
 public:
  static constexpr std::string_view Kind = "Video";
  // Clips without a video clip asset last this long when added.
  static constexpr double DefaultClipDuration = 5.0;

  VideoMode videoMode = VideoMode::VideoClip;
  std::string videoClip;  // a clip name the scene resolves; empty: none
  std::string url;        // relative to the data folder, or absolute
  bool mute = false;
  bool loop = true;
  double preloadTime = 0.3;
  Engine::VideoAspectRatio aspectRatio = Engine::VideoAspectRatio::FitHorizontally;
  RenderMode renderMode = RenderMode::CameraFarPlane;
  Engine::ExposedReference targetCamera;
  Engine::ExposedReference audioSource;
  Engine::ExposedReference audioMixerGroup;
  std::string TargetTexture;  // a texture name the scene registers; empty: none
  bool loopAtEnd = false;
  LoopTargetSpace loopTargetSpace = LoopTargetSpace::PlayableTime;
  double loopTargetTime = 0;
  bool holdOnLastFrame = true;
  double endHoldEpsilonSeconds = 0.001;
  // Written by the track's mixer before the clips' behaviours are made.
  double clipInTime = 0;
  double startTime = 0;

  static std::shared_ptr<VideoPlayableAsset> Read(const Engine::Json::Cursor& j);
  nlohmann::json ToJson() const override;
  std::unique_ptr<Engine::ClipBehaviour> CreateBehaviour(Engine::TimelineDirector& director,
                                                         const Engine::TimelineClip& clip) const override;

  // The player for a clip, on a new hidden "new video clip" object, announced once made.
  Engine::Ref<Engine::VideoPlayer> CreateVideoPlayer(Engine::VideoCamera* camera,
                                                     const Engine::Ref<Engine::AudioSource>& source) const;
  void SetVideoClipMode(Engine::VideoPlayer& player, std::shared_ptr<const Engine::VideoClip> clip,
                        const Engine::Ref<Engine::AudioSource>& source) const;
  // False, leaving the player as it was, when a relative url climbs out of the data folder.
  bool SetUrlMode(Engine::VideoPlayer& player, const std::string& path,
                  const Engine::Ref<Engine::AudioSource>& source) const;
  // The file a url opens: absolute as it stands, relative under the data folder; nullopt when it
  // climbs out.
  static std::optional<std::filesystem::path> ResolveUrl(const std::filesystem::path& dataFolder,
                                                         const std::string& path, std::string* reason = nullptr);

  static Engine::Subject<Engine::VideoPlayer*>& OnVideoPlayerCreated();
  static VideoPlaybackScene& Scene();
};

Engine::TrackType VideoTrackType();

}  // namespace Halfday
