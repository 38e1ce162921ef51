#include "content/videopacks/VideoManifest.h"

#include "engine/kernel/Log.h"

#include <nlohmann/json.hpp>

namespace Halfday::DownloadVideo {

namespace {

using Json = nlohmann::ordered_json;

std::optional<ResolutionGroup>& Slot(VideosByResolution& videos, std::string_view key) {
  if (key == "r360") return videos.r360;
  if (key == "r480") return videos.r480;
  if (key == "r720") return videos.r720;
  if (key == "r1080") return videos.r1080;
  if (key == "r1440") return videos.r1440;
  return videos.r2160;
}

// Throws nlohmann's type_error for a member of the wrong type.
ResolutionGroup ReadGroup(const Json& j) {
  if (!j.is_object()) throw std::runtime_error("a group is not an object");
  ResolutionGroup group;
  if (j.contains("resolution")) group.resolution = j.at("resolution").get<int>();
  if (j.contains("total_size")) group.total_size = std::max<std::int64_t>(0, j.at("total_size").get<std::int64_t>());
  if (!j.contains("files") || j.at("files").is_null()) {
    Engine::Log::Warning("The manifest group r{} lists no files", group.resolution);
    return group;
  }
  for (const auto& f : j.at("files")) {
    if (!f.is_object()) throw std::runtime_error("a file is not an object");
    VideoFile file;
    if (f.contains("name")) file.name = f.at("name").get<std::string>();
    if (f.contains("path")) file.path = f.at("path").get<std::string>();
    if (f.contains("size")) file.size = f.at("size").get<std::int64_t>();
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
  return slot && *slot ? &**slot : nullptr;
}

std::optional<VideoManifest> ParseManifest(std::string_view text) {
  try {
    Json j = Json::parse(text);
    if (!j.is_object()) return std::nullopt;
    VideoManifest manifest;
    if (j.contains("generated_at") && !j.at("generated_at").is_null())
      manifest.generated_at = j.at("generated_at").get<std::string>();
    if (j.contains("videos") && !j.at("videos").is_null()) {
      const Json& v = j.at("videos");
      if (!v.is_object()) return std::nullopt;
      VideosByResolution videos;
      for (const auto& key : ResolutionKeys())
        if (v.contains(key) && !v.at(key).is_null()) Slot(videos, key) = ReadGroup(v.at(key));
      manifest.videos = std::move(videos);
    }
    return manifest;
  } catch (const std::exception& e) {
    Engine::Log::Warning("The video manifest does not parse: {}", e.what());
    return std::nullopt;
  }
}

std::string ManifestToJson(const VideoManifest& manifest) {
  Json j;
  j["generated_at"] = manifest.generated_at;
  Json videos = Json::object();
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
