/*
 * Converts timelines between JSON text and TimelineAsset objects, and loads and saves them as
 * files. Loading runs from the asset name to a checked path, then to the file's text, then through
 * ParseTimeline, where the track registry decides how each clip's own data is read. Parsing
 * reports trouble by throwing; the file functions turn that into a logged message and a null or
 * false result. A timeline is returned only when the whole of it was accepted.
 */
#include "engine/timeline/TimelineFile.h"

#include "engine/files/AtomicFile.h"
#include "engine/files/SafePath.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/timeline/JsonFields.h"
#include "engine/timeline/TrackType.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace Engine {

namespace {

// Fills a clip that already sits in its track. A throw part way leaves it half filled, which does
// no harm because the asset under construction is dropped with it. A negative start is accepted,
// unlike the other times.
void ReadClip(const Json::Cursor& j, const TrackType& type, TimelineClip& clip) {
  JsonFields fields(j);
  clip.Start = fields.Number("start", 0);
  clip.Duration = fields.Number("duration", 0);
  if (clip.Duration < 0) fields.Fail("duration", "must not be negative");
  clip.ClipIn = fields.Number("clipIn", 0);
  if (clip.ClipIn < 0) fields.Fail("clipIn", "must not be negative");
  clip.TimeScale = fields.Number("timeScale", 1);
  if (clip.TimeScale <= 0) fields.Fail("timeScale", "must be above 0");
  clip.EaseIn = fields.Number("easeIn", 0);
  clip.EaseOut = fields.Number("easeOut", 0);
  if (clip.EaseIn < 0 || clip.EaseOut < 0) fields.Fail(clip.EaseIn < 0 ? "easeIn" : "easeOut", "must not be negative");
  clip.DisplayName = fields.String("displayName", "");
  auto data = fields.Find("asset");
  // Comes after the last lookup, because a field that has not been asked for by now counts as
  // unknown. A new clip field must be read above this line.
  fields.RefuseOthers();
  // A missing "asset" and an explicit null mean the same: the kind's default data. TimelineToJson
  // writes null for a clip without data, so such a clip comes back with the default.
  clip.Asset = data && !data->IsNull() ? type.ReadClip(*data) : type.NewClip();
}

std::shared_ptr<TimelineAsset> ReadTimeline(const Json::Cursor& root, const std::string& fallbackName,
                                            const TrackTypeRegistry& registry) {
  JsonFields top(root);
  auto asset = std::make_shared<TimelineAsset>(top.String("name", fallbackName), &registry);
  const double frameRate = top.Number("frameRate", 60);
  if (frameRate <= 0) top.Fail("frameRate", "must be above 0");
  asset->SetFrameRate(frameRate);
  auto tracks = top.Find("tracks");
  top.RefuseOthers();
  if (!tracks) return asset;

  std::size_t t = 0;
  for (auto j : tracks->Elements()) {
    JsonFields fields(j);
    const std::string name = fields.String("name", "");
    auto kind = fields.Find("kind");
    // The lines below use kind without another check, so they rely on Fail not returning.
    if (!kind || !kind->Value().is_string()) fields.Fail("kind", "must name the track's type");
    const TrackType* type = registry.Find(kind->StringRef());
    if (!type) kind->Fail(fmt::format("track '{}' has the unknown type \"{}\"", name, kind->StringRef()));
    const bool muted = fields.Bool("muted", false);
    auto clips = fields.Find("clips");
    fields.RefuseOthers();

    asset->AddTrack(type->Kind, name).Muted = muted;
    // The track is fetched by index after being added; t goes up once per added track and so stays
    // equal to the index of the newest one. The reference is used only until the next AddTrack,
    // which may move the tracks.
    auto& track = asset->EditTrack(t++);
    if (!clips) continue;
    for (auto c : clips->Elements()) ReadClip(c, *type, track.Clips.emplace_back());
  }
  return asset;
}

// Gives back false so that a bool function can log, fill in the error and return in one statement.
bool Refuse(const std::string& message, std::string* error) {
  Log::Error("{}", message);
  if (error) *error = message;
  return false;
}

}  // namespace

std::shared_ptr<TimelineAsset> ParseTimeline(std::string_view text, const std::string& fallbackName,
                                             const TrackTypeRegistry& registry) {
  try {
    // The cursors read from this document, so it has to stay alive until ReadTimeline has
    // returned. The asset keeps its own strings and numbers.
    nlohmann::json document = Json::Parse(text, "the timeline");
    return Json::Checked([&] { return ReadTimeline(Json::Cursor(document), fallbackName, registry); });
  } catch (const Json::ReadError& e) {
    // Callers see one exception type for bad text, whether the JSON itself is broken or a field is
    // refused.
    throw TimelineFormatError(e.what());
  }
}

nlohmann::json TimelineToJson(const TimelineAsset& asset) {
  nlohmann::json tracks = nlohmann::json::array();
  for (const auto& track : asset.Tracks()) {
    nlohmann::json clips = nlohmann::json::array();
    // Every field is written, defaults included, so a file does not depend on the reader's
    // defaults. In nlohmann::json a braced list of pairs that each begin with a string becomes an
    // object, not an array.
    for (const auto& clip : track.Clips)
      clips.push_back({{"start", clip.Start},
                       {"duration", clip.Duration},
                       {"clipIn", clip.ClipIn},
                       {"timeScale", clip.TimeScale},
                       {"easeIn", clip.EaseIn},
                       {"easeOut", clip.EaseOut},
                       {"displayName", clip.DisplayName},
                       {"asset", clip.Asset ? clip.Asset->ToJson() : nlohmann::json()}});
    tracks.push_back({{"name", track.Name}, {"kind", track.Kind}, {"muted", track.Muted}, {"clips", std::move(clips)}});
  }
  return {{"name", asset.Name()}, {"frameRate", asset.FrameRate()}, {"tracks", std::move(tracks)}};
}

std::shared_ptr<TimelineAsset> LoadTimelineFile(const std::filesystem::path& file, std::string* error,
                                                const TrackTypeRegistry* registry) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Refuse(fmt::format("Timeline file {}: cannot be read", file.string()), error);
    return nullptr;
  }
  std::stringstream text;
  text << in.rdbuf();
  const std::string stem = file.stem().string();
  try {
    auto asset = ParseTimeline(text.str(), stem, registry ? *registry : TrackTypeRegistry::Global());
    // A file without a "name" has taken the stem as its name and passes. Throwing here lets the
    // handler below put the file's path in front of the message, as it does for parse errors.
    if (asset->Name() != stem)
      throw TimelineFormatError(fmt::format("names itself '{}', not after its file", asset->Name()));
    return asset;
  } catch (const std::exception& e) {
    Refuse(fmt::format("Timeline file {}: {}", file.string(), e.what()), error);
    return nullptr;
  }
}

std::shared_ptr<TimelineAsset> LoadTimelineFromAssets(std::string_view name, std::string* error,
                                                      const std::filesystem::path& assetsFolder) {
  // The name must be a single path component: "intro" passes, while "a/b", ".." and an empty name
  // do not. The zero byte is refused because system calls would end the path there.
  const bool plain = !name.empty() && name.find_first_of("/\\") == std::string_view::npos && name != "." &&
                     name != ".." && name.find('\0') == std::string_view::npos;
  const std::filesystem::path base =
      (assetsFolder.empty() ? Runtime::Current().App().AssetsPath() : assetsFolder) / "timelines";
  // This text is reported only when the plain-name test fails; otherwise ResolveInside is handed
  // the string to give its own reason.
  std::string reason = "not a plain file name";
  const auto file = plain ? Files::ResolveInside(base, std::string(name) + ".json", &reason) : std::nullopt;
  if (!file) {
    Refuse(fmt::format("Timeline '{}' refused: {}", name, reason), error);
    return nullptr;
  }
  return LoadTimelineFile(*file, error);
}

bool SaveTimelineFile(const TimelineAsset& asset, const std::filesystem::path& file, std::string* error) {
  std::string why;
  // The document is turned into text in full before ReplaceFile is called, so the old file is not
  // touched while the JSON is being built.
  if (!Files::ReplaceFile(file, TimelineToJson(asset).dump(2) + "\n", &why))
    return Refuse(fmt::format("Timeline file {}: not saved: {}", file.string(), why), error);
  return true;
}

}  // namespace Engine
