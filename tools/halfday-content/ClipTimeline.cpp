#include "tools/halfday-content/ClipTimeline.h"

#include <cmath>

namespace Tools::Content {

namespace {

using Json = nlohmann::ordered_json;

// Whole seconds as integers, so the files read as written.
Json Seconds(double value) {
  if (std::floor(value) == value && std::fabs(value) < 1e9) return static_cast<long long>(value);
  return value;
}

Json Clip(double start, double seconds, Json asset) {
  return Json{{"start", Seconds(start)}, {"duration", Seconds(seconds)}, {"asset", std::move(asset)}};
}

Json Track(std::string_view name, std::string_view kind, Json clips) {
  return Json{{"name", name}, {"kind", kind}, {"clips", std::move(clips)}};
}

Json SoundTrack(std::string_view name, const std::vector<TimedSound>& sounds) {
  Json clips = Json::array();
  for (const auto& s : sounds) clips.push_back(Clip(s.Start, s.Seconds, Json{{"clip", s.Sound}}));
  return Track(name, "Audio", std::move(clips));
}

Json EventAsset(const StoryEvent& e) {
  Json asset = Json::object();
  if (e.Money || e.HP)
    asset["PlayerInventory"] = Json{{"Invoke", true}, {"HP", e.HP.value_or(0)}, {"Money", e.Money.value_or(0)}};
  if (!e.Actor.empty())
    asset["RelationshipData"] = Json{{"Invoke", true}, {"Character", e.Actor}, {"RelationshipAmount", e.Relationship}};
  return asset;
}

const char* EndTypeName(ClipEndKind kind) {
  switch (kind) {
    case ClipEndKind::Continue: return "Continue";
    case ClipEndKind::ContinueAndEnd: return "ContinueAndEnd";
    case ClipEndKind::GameOver: return "GameOver";
    case ClipEndKind::GameEnd: return "GameEnd";
  }
  return "Continue";
}

// How long before a looping video's end the jump back is made.
constexpr double kLoopMarginSeconds = 0.25;

// A message clip only has to reach full weight once.
constexpr double kSendMessageSeconds = 0.5;

}  // namespace

std::vector<std::string_view> BoundTracksOf(const ClipSource& clip) {
  std::vector<std::string_view> names;
  if (!clip.Lines.empty()) names.push_back(kLocalizedControlTrack);
  if (!clip.Events.empty()) names.push_back(kEventControlTrack);
  if (clip.End || !clip.SendMessages.empty()) names.push_back(kDialogControlTrack);
  return names;
}

std::string VideoUrl(const ClipSource& clip) { return "Videos/" + clip.Pack + "/" + clip.Name + ".mp4"; }

Json ClipTimeline(const ClipSource& clip) {
  Json tracks = Json::array();
  Json video{{"videoMode", 1}, {"url", VideoUrl(clip)}, {"mute", clip.Muted}, {"loop", false}};
  if (!clip.RenderTexture.empty()) video["TargetTexture"] = clip.RenderTexture;
  double videoSeconds = clip.Seconds;
  if (clip.Loops && clip.End) {
    // Back to the start within the margin before the end mark, so a frame of any common
    // length lands in it and the dialogue there is reached only by a skip.
    videoSeconds = clip.End->Start;
    video["loopAtEnd"] = true;
    video["loopTargetTime"] = 0;
    video["endHoldEpsilonSeconds"] = kLoopMarginSeconds;
  }
  tracks.push_back(Track("Video Track", "Video", Json::array({Clip(0, videoSeconds, std::move(video))})));
  if (!clip.Music.empty()) tracks.push_back(SoundTrack("BGM Track", clip.Music));
  if (!clip.Voice.empty()) tracks.push_back(SoundTrack("Voice Over (TH) Track", clip.Voice));
  if (!clip.Effects.empty()) tracks.push_back(SoundTrack("SFX Track", clip.Effects));
  if (!clip.Lines.empty()) {
    Json clips = Json::array();
    for (const auto& l : clip.Lines) clips.push_back(Clip(l.Start, l.Seconds, Json{{"Key", l.Key}}));
    tracks.push_back(Track(kLocalizedControlTrack, "LocalizedControl", std::move(clips)));
  }
  if (!clip.Events.empty()) {
    Json clips = Json::array();
    for (const auto& e : clip.Events) clips.push_back(Clip(e.Start, e.Seconds, EventAsset(e)));
    tracks.push_back(Track(kEventControlTrack, "EventControl", std::move(clips)));
  }
  if (clip.End || !clip.SendMessages.empty()) {
    Json clips = Json::array();
    for (const auto& message : clip.SendMessages)
      clips.push_back(Clip(message.Start, kSendMessageSeconds, Json{{"DialogueType", "SendMessage"}}));
    if (clip.End) {
      // Held to the clip's end: the menu waits there, and a dialog clip that ends closes it.
      Json asset{{"DialogueType", EndTypeName(clip.End->Kind)}};
      if (clip.End->Kind == ClipEndKind::GameOver || clip.End->Kind == ClipEndKind::GameEnd)
        asset["StringReference"] = clip.End->Target;
      clips.push_back(Clip(clip.End->Start, clip.Seconds - clip.End->Start, std::move(asset)));
    }
    tracks.push_back(Track(kDialogControlTrack, "DialogControl", std::move(clips)));
  }
  return Json{{"name", clip.Name}, {"tracks", std::move(tracks)}};
}

}  // namespace Tools::Content
