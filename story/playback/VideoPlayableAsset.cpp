/*
 * Turns the stored settings of a video clip into a configured player and the behaviour that drives
 * it. VideoTrackType connects the pieces: Read builds an asset from JSON, CreateMixer copies each
 * clip's timing into its asset, and CreateBehaviour then makes the player and hands both to a
 * VideoPlayableBehaviour. That behaviour copies the timing when it is constructed, so the mixer
 * has to be created first. During playback the scheduler mixer compares the root time with those
 * copied values and starts preparation early. Cameras, clips, textures and mixer groups come from
 * the one shared Scene().
 */
#include "story/playback/VideoPlayableAsset.h"

#include "engine/files/SafePath.h"
#include "engine/kernel/Log.h"
#include "engine/timeline/JsonFields.h"
#include "engine/timeline/TimelineDirector.h"
#include "story/playback/VideoPlayableBehaviour.h"

#include <algorithm>

namespace Halfday {

namespace {

using namespace Engine;

// Enums are stored as whole numbers from 0 to `last`. With `last` = 1, the values 0 and 1 pass,
// while 1.5 (which truncates to 1 and so differs from itself), -1 and 2 are reported against the
// key. A missing key gives the fallback.
template <typename E>
E ReadEnum(JsonFields& fields, std::string_view key, E fallback, int last) {
  const double value = fields.Number(key, double(int(fallback)));
  if (value != double(int(value)) || value < 0 || value > last) fields.Fail(key, "is not one of the modes");
  return E(int(value));
}

// Infinity and NaN are reported because these values feed the time comparisons and clamps of
// playback, where a NaN would make every ordered comparison false.
double ReadSeconds(JsonFields& fields, std::string_view key, double fallback) {
  const double value = fields.Number(key, fallback);
  if (!std::isfinite(value)) fields.Fail(key, "must be a finite number of seconds");
  return value;
}

// A missing key gives an empty reference rather than an error, so references are optional in the
// data.
ExposedReference ReadReference(JsonFields& fields, std::string_view key) {
  auto j = fields.Find(key);
  return j ? ExposedReference::FromJson(*j) : ExposedReference{};
}

// Takes the audio source from the reference's own default object, without asking a director. Null
// when that object is gone or carries no AudioSource.
Ref<AudioSource> DefaultSource(const ExposedReference& reference) {
  auto object = reference.Default.lock();
  return Alive(object) ? object->GetComponent<AudioSource>() : nullptr;
}

// Starts each clip's preparation in the preload window before it begins.
class VideoSchedulerPlayableBehaviour final : public TrackMixer {
 public:
  void PrepareFrame(const MixerFrame& frame) override {
    const double t = frame.RootTime;
    for (const auto& input : frame.Inputs) {
      auto* video = dynamic_cast<VideoPlayableBehaviour*>(input.Behaviour);
      // A clip with any weight is already taking part in the picture, so only clips at weight zero
      // are candidates for preparation.
      if (!video || input.Weight != 0) continue;
      const double preload = std::max(0.0, video->preloadTime);
      // The window is open at its early end and closed at the start: with a start of 10 and a
      // preload of 0.3, it covers times after 9.7 up to and including 10. A preload of zero or
      // less leaves an empty window. The test holds on several frames in a row, and PrepareVideo
      // ignores the repeats.
      if (video->startTime - preload < t && t <= video->startTime) video->PrepareVideo();
    }
  }
};

}  // namespace

// The fallbacks repeat the member defaults in the header, so an asset read from an empty object
// equals a newly made one. Keep the two in step when changing either.
std::shared_ptr<VideoPlayableAsset> VideoPlayableAsset::Read(const Json::Cursor& j) {
  JsonFields fields(j);
  auto asset = std::make_shared<VideoPlayableAsset>();
  // The last argument is the highest value accepted, so adding an enumerator to one of these modes
  // means raising its limit here.
  asset->videoMode = ReadEnum(fields, "videoMode", VideoMode::VideoClip, 1);
  asset->videoClip = fields.String("videoClip", "");
  asset->url = fields.String("url", "");
  asset->mute = fields.Bool("mute", false);
  asset->loop = fields.Bool("loop", true);
  asset->preloadTime = ReadSeconds(fields, "preloadTime", 0.3);
  asset->aspectRatio = ReadEnum(fields, "aspectRatio", VideoAspectRatio::FitHorizontally, int(VideoAspectRatio::Stretch));
  asset->renderMode = ReadEnum(fields, "renderMode", RenderMode::CameraFarPlane, 1);
  asset->targetCamera = ReadReference(fields, "targetCamera");
  asset->audioSource = ReadReference(fields, "audioSource");
  asset->audioMixerGroup = ReadReference(fields, "audioMixerGroup");
  asset->TargetTexture = fields.String("TargetTexture", "");
  asset->loopAtEnd = fields.Bool("loopAtEnd", false);
  asset->loopTargetSpace = ReadEnum(fields, "loopTargetSpace", LoopTargetSpace::PlayableTime, 1);
  asset->loopTargetTime = ReadSeconds(fields, "loopTargetTime", 0);
  asset->holdOnLastFrame = fields.Bool("holdOnLastFrame", true);
  asset->endHoldEpsilonSeconds = ReadSeconds(fields, "endHoldEpsilonSeconds", 0.001);
  // Comes after the reads of all known fields; a new field needs its read above this line.
  fields.RefuseOthers();
  return asset;
}

// Writes the same keys that Read takes, with enums as the integers ReadEnum expects. clipInTime
// and startTime are left out because CreateMixer fills them from the timeline's clips.
nlohmann::json VideoPlayableAsset::ToJson() const {
  return {{"videoMode", int(videoMode)},
          {"videoClip", videoClip},
          {"url", url},
          {"mute", mute},
          {"loop", loop},
          {"preloadTime", preloadTime},
          {"aspectRatio", int(aspectRatio)},
          {"renderMode", int(renderMode)},
          {"targetCamera", targetCamera.ToJson()},
          {"audioSource", audioSource.ToJson()},
          {"audioMixerGroup", audioMixerGroup.ToJson()},
          {"TargetTexture", TargetTexture},
          {"loopAtEnd", loopAtEnd},
          {"loopTargetSpace", int(loopTargetSpace)},
          {"loopTargetTime", loopTargetTime},
          {"holdOnLastFrame", holdOnLastFrame},
          {"endHoldEpsilonSeconds", endHoldEpsilonSeconds}};
}

// Returns null when the url is refused or no player could be made. A clip name that isn't found
// only logs a warning, and the behaviour is still built with an empty player.
std::unique_ptr<ClipBehaviour> VideoPlayableAsset::CreateBehaviour(TimelineDirector& director,
                                                                    const TimelineClip& /*clip*/) const {
  auto& scene = Scene();
  // The scene has one camera the players draw on; a target camera reference names that one.
  VideoCamera* camera = scene.MainCamera;

  // The director's binding wins; the reference's default object is used only when the director
  // resolves nothing.
  auto source = director.Resolve<AudioSource>(audioSource);
  if (!source) source = DefaultSource(audioSource);
  AudioMixerGroup* group = nullptr;
  if (scene.FindMixerGroup && audioMixerGroup.DefaultData.is_string())
    group = scene.FindMixerGroup(audioMixerGroup.DefaultData.get<std::string>());
  // The group is set on the source itself, so without a source the mixer group has no effect.
  if (source && group) source->SetOutputGroup(group);

  const std::string timelineName = director.Asset() ? director.Asset()->Name() : "";
  std::string reason;
  // Checked before the player is created, so a refused url leaves no hidden object behind and
  // announces nothing.
  if (videoMode == VideoMode::URL && !ResolveUrl(scene.DataFolder, url, &reason)) {
    Log::Error("Timeline '{}': video url '{}' refused ({}); the clip shows nothing", timelineName, url, reason);
    return nullptr;
  }
  auto player = CreateVideoPlayer(camera, source);
  if (!player) return nullptr;
  if (videoMode == VideoMode::URL) {
    SetUrlMode(*player, url, source);
  } else {
    std::shared_ptr<const VideoClip> clip;
    if (!videoClip.empty() && scene.FindVideoClip) clip = scene.FindVideoClip(videoClip);
    if (!videoClip.empty() && !clip)
      Log::Warning("Timeline '{}': video clip '{}' not found; it shows nothing", timelineName, videoClip);
    SetVideoClipMode(*player, std::move(clip), source);
  }
  return std::make_unique<VideoPlayableBehaviour>(std::move(player), *this);
}

// Sets up everything except the clip or url, which CreateBehaviour assigns afterwards. The order
// matters: the texture and mute steps near the end override the camera and audio choices made
// first.
Ref<VideoPlayer> VideoPlayableAsset::CreateVideoPlayer(VideoCamera* camera, const Ref<AudioSource>& /*source*/) const {
  auto object = GameObject::Create("new video clip");
  auto player = object->AddComponent<VideoPlayer>();
  player->playOnAwake = false;
  player->waitForFirstFrame = true;
  player->skipOnDrop = true;
  player->SetTargetCamera(camera);
  player->SetRenderMode(renderMode == RenderMode::CameraNearPlane ? VideoRenderMode::CameraNearPlane
                                                                   : VideoRenderMode::CameraFarPlane);
  player->SetAspectRatio(aspectRatio);
  // Drawn only once the clip is active, so a clip prepared ahead never covers the current one.
  player->SetTargetCameraAlpha(0);
  // Native looping would keep the video from ever reaching its end, so it is on only when neither
  // end action is wanted. With the defaults, loop and holdOnLastFrame are both true and the player
  // doesn't loop.
  player->SetLooping(loop && !holdOnLastFrame && !loopAtEnd);
  // Looks only at the default object. A source bound through the director is applied later by
  // SetVideoClipMode or SetUrlMode.
  player->SetAudioOutputMode(DefaultSource(audioSource) ? VideoAudioOutputMode::AudioSource
                                                        : VideoAudioOutputMode::Direct);
  auto& scene = Scene();
  if (!TargetTexture.empty()) {
    // Id 0 stands for no texture, both when the lookup is not set and when the name is unknown to
    // it; the camera mode chosen above then stays in force.
    const TextureId texture = scene.FindTexture ? scene.FindTexture(TargetTexture) : 0;
    if (texture != 0 && scene.TextureRenderer) {
      player->SetTargetTexture(scene.TextureRenderer, texture);
      player->SetRenderMode(VideoRenderMode::RenderTexture);
      // Replaces the asset's own aspect ratio, which therefore counts only when drawing on the
      // camera.
      player->SetAspectRatio(VideoAspectRatio::FitHorizontally);
    } else {
      Log::Warning("Video clip: render texture '{}' is not registered; drawing on the camera", TargetTexture);
    }
  }
  if (mute) player->SetAudioOutputMode(VideoAudioOutputMode::None);
  // Subscribers receive a raw pointer to a player that is still invisible and has no clip or url
  // yet.
  OnVideoPlayerCreated().OnNext(player.get());
  return player;
}

// Without a source the output mode set by CreateVideoPlayer stays as it is; mute is tested first
// and wins over a given source.
void VideoPlayableAsset::SetVideoClipMode(VideoPlayer& player, std::shared_ptr<const VideoClip> clip,
                                          const Ref<AudioSource>& source) const {
  player.SetSource(VideoSource::VideoClip);
  player.SetClip(std::move(clip));
  if (mute) {
    player.SetAudioOutputMode(VideoAudioOutputMode::None);
    return;
  }
  if (!source) return;
  player.SetAudioOutputMode(VideoAudioOutputMode::AudioSource);
  // Only the first audio track is played; the clip's others have nowhere else to go.
  player.SetTargetAudioSource(0, source);
}

// The data folder limit applies to relative paths only; an absolute path is returned unchanged,
// and `reason` is then not written.
std::optional<std::filesystem::path> VideoPlayableAsset::ResolveUrl(const std::filesystem::path& dataFolder,
                                                                    const std::string& path, std::string* reason) {
  const std::filesystem::path given(path);
  if (given.is_absolute()) return given;
  return Files::ResolveInside(dataFolder, path, reason);
}

bool VideoPlayableAsset::SetUrlMode(VideoPlayer& player, const std::string& path,
                                    const Ref<AudioSource>& source) const {
  // Resolved before the player is touched, which is what leaves it unchanged on failure.
  // CreateBehaviour has already resolved the same url by the time it calls this.
  auto file = ResolveUrl(Scene().DataFolder, path);
  if (!file) return false;
  player.SetSource(VideoSource::Url);
  player.SetUrl(file->string());
  if (mute) {
    player.SetAudioOutputMode(VideoAudioOutputMode::None);
  } else if (!source) {
    player.SetAudioOutputMode(VideoAudioOutputMode::Direct);
  } else {
    player.SetAudioOutputMode(VideoAudioOutputMode::AudioSource);
    player.SetTargetAudioSource(0, source);
  }
  return true;
}

// One subject for the whole process, made on first use, so it announces players from every
// timeline.
Subject<VideoPlayer*>& VideoPlayableAsset::OnVideoPlayerCreated() {
  static Subject<VideoPlayer*> created{"VideoPlayableAsset.OnVideoPlayerCreated"};
  return created;
}

// Shared by all video assets and filled in from outside. Its lookups may be left empty, since each
// is tested before it is called, but DataFolder must be set before relative urls are resolved.
VideoPlaybackScene& VideoPlayableAsset::Scene() {
  static VideoPlaybackScene scene;
  return scene;
}

TrackType VideoTrackType() {
  TrackType type;
  type.Kind = std::string(VideoPlayableAsset::Kind);
  type.ReadClip = [](const Json::Cursor& j) { return VideoPlayableAsset::Read(j); };
  type.NewClip = [] { return std::make_shared<VideoPlayableAsset>(); };
  // Besides making the mixer, this writes the timeline's placement into the assets, which have no
  // other source for it here. Clips with another kind of asset are passed over.
  type.CreateMixer = [](TimelineDirector&, const TimelineTrack& track) -> std::unique_ptr<TrackMixer> {
    for (const auto& clip : track.Clips) {
      if (auto video = std::dynamic_pointer_cast<VideoPlayableAsset>(clip.Asset)) {
        video->clipInTime = clip.ClipIn;
        video->startTime = clip.Start;
      }
    }
    return std::make_unique<VideoSchedulerPlayableBehaviour>();
  };
  return type;
}

}  // namespace Halfday
