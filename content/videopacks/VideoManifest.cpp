/*
 * Turns manifest text into resolution groups and back. Both parsers walk the document with a
 * cursor and share Given and ReadGroup: an absent or null group or file list is tolerated, while a
 * wrong type throws a ReadError that they log and turn into an empty result. ParseManifest fills
 * the six fixed slots, and ParseManifestGroups builds a map from whatever keys the caller names.
 * ManifestToJson writes the slots in the order of ResolutionKeys.
 */
#include "content/videopacks/VideoManifest.h"

#include "engine/kernel/JsonRead.h"
#include "engine/kernel/Log.h"

#include <nlohmann/json.hpp>

namespace Halfday::DownloadVideo {

namespace {

using Json = nlohmann::ordered_json;

// A key that matches none of the tests lands in r2160, so pass only keys from ResolutionKeys. Find
// differs: it gives null for an unknown key.
std::optional<ResolutionGroup>& Slot(VideosByResolution& videos, std::string_view key) {
  if (key == "r360") return videos.r360;
  if (key == "r480") return videos.r480;
  if (key == "r720") return videos.r720;
  if (key == "r1080") return videos.r1080;
  if (key == "r1440") return videos.r1440;
  return videos.r2160;
}

// A member that may be absent or null.
std::optional<Engine::Json::OrderedCursor> Given(const Engine::Json::OrderedCursor& j, std::string_view name) {
  auto member = j.Find(name);
  if (member && member->IsNull()) return std::nullopt;
  return member;
}

// Throws Engine::Json::ReadError naming the element path of a member of the wrong type.
ResolutionGroup ReadGroup(const Engine::Json::OrderedCursor& j) {
  ResolutionGroup group;
  group.resolution = j.Get<int>("resolution", 0);
  // A negative total becomes 0; the file sizes below keep their sign.
  group.total_size = std::max<std::int64_t>(0, j.Get<std::int64_t>("total_size", 0));
  auto files = Given(j, "files");
  // A group without a file list is kept, with no files, rather than refusing the whole manifest.
  if (!files) {
    Engine::Log::Warning("The manifest group r{} lists no files", group.resolution);
    return group;
  }
  for (auto f : files->Elements()) {
    VideoFile file;
    file.name = f.String("name", {});
    file.path = f.String("path", {});
    file.size = f.Get<std::int64_t>("size", 0);
    group.files.push_back(std::move(file));
  }
  return group;
}

}  // namespace

const std::vector<std::string>& ResolutionKeys() {
  static const std::vector<std::string> keys{"r360", "r480", "r720", "r1080", "r1440", "r2160"};
  return keys;
}

const ResolutionGroup* VideosByResolution::Find(std::string_view key) const {
  const std::optional<ResolutionGroup>* slot = nullptr;
  if (key == "r360") slot = &r360;
  else if (key == "r480") slot = &r480;
  else if (key == "r720") slot = &r720;
  else if (key == "r1080") slot = &r1080;
  else if (key == "r1440") slot = &r1440;
  else if (key == "r2160") slot = &r2160;
  // slot is null for an unknown key, *slot is empty for a group that is missing. The pointer leads
  // into this object, so it must not outlive it.
  return slot && *slot ? &**slot : nullptr;
}

std::optional<VideoManifest> ParseManifest(std::string_view text) {
  try {
    Json document = Engine::Json::ParseOrdered(text, "the video manifest");
    return Engine::Json::Checked([&] {
      Engine::Json::OrderedCursor j(document);
      j.ExpectObject();
      VideoManifest manifest;
      if (auto generated = Given(j, "generated_at")) manifest.generated_at = generated->AsString();
      // An absent or null member leaves manifest.videos unset; an empty object sets it, with six
      // empty slots.
      if (auto v = Given(j, "videos")) {
        v->ExpectObject();
        VideosByResolution videos;
        for (const auto& key : ResolutionKeys())
          if (auto group = Given(*v, key)) Slot(videos, key) = ReadGroup(group->ExpectObject());
        manifest.videos = std::move(videos);
      }
      return manifest;
    });
  } catch (const Engine::Json::ReadError& e) {
    Engine::Log::Warning("The video manifest is refused: {}", e.what());
    return std::nullopt;
  }
}

std::optional<std::map<std::string, ResolutionGroup>> ParseManifestGroups(std::string_view text,
                                                                          const std::vector<std::string>& keys) {
  try {
    Json document = Engine::Json::ParseOrdered(text, "the video manifest");
    return Engine::Json::Checked([&] {
      Engine::Json::OrderedCursor j(document);
      j.ExpectObject();
      // A key the manifest lacks gets no entry, so look groups up with a test: the map may be
      // empty.
      std::map<std::string, ResolutionGroup> groups;
      if (auto v = Given(j, "videos")) {
        v->ExpectObject();
        for (const auto& key : keys)
          if (auto group = Given(*v, key)) groups[key] = ReadGroup(group->ExpectObject());
      }
      return groups;
    });
  } catch (const Engine::Json::ReadError& e) {
    Engine::Log::Warning("The video manifest is refused: {}", e.what());
    return std::nullopt;
  }
}

std::string ManifestToJson(const VideoManifest& manifest) {
  Json j;
  j["generated_at"] = manifest.generated_at;
  Json videos = Json::object();
  // Unset videos are written as an empty object, so reading the text back gives a set value
  // without groups.
  if (manifest.videos) {
    for (const auto& key : ResolutionKeys()) {
      const ResolutionGroup* g = manifest.videos->Find(key);
      if (!g) continue;
      Json files = Json::array();
      for (const auto& f : g->files) files.push_back({{"name", f.name}, {"path", f.path}, {"size", f.size}});
      videos[key] = {{"resolution", g->resolution}, {"total_size", g->total_size}, {"files", files}};
    }
  }
  j["videos"] = videos;
  return j.dump(2);
}

}  // namespace Halfday::DownloadVideo
