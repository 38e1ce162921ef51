#include "content/videopacks/DownloadProgressData.h"

#include <nlohmann/json.hpp>

namespace Halfday::DownloadVideo {

using Json = nlohmann::ordered_json;

std::string ProgressToJson(const DownloadProgressData& data) {
  Json j;
  j["selected_resolution"] = data.selected_resolution;
  j["completed"] = Json(data.completed);
  j["unzipped"] = Json(data.unzipped);
  j["completed_all"] = data.completed_all;
  return j.dump(2);
}

std::optional<DownloadProgressData> ParseProgress(std::string_view text) {
  try {
    Json j = Json::parse(text);
    if (!j.is_object()) return std::nullopt;
    DownloadProgressData data;
    if (j.contains("selected_resolution") && !j.at("selected_resolution").is_null())
      data.selected_resolution = j.at("selected_resolution").get<std::string>();
    for (const char* key : {"completed", "unzipped"})
      if (j.contains(key) && !j.at(key).is_null() && !j.at(key).is_array()) return std::nullopt;
    if (j.contains("completed") && !j.at("completed").is_null())
      for (const auto& e : j.at("completed")) data.completed.insert(e.get<std::string>());
    if (j.contains("unzipped") && !j.at("unzipped").is_null())
      for (const auto& e : j.at("unzipped")) data.unzipped.insert(e.get<std::string>());
    if (j.contains("completed_all") && !j.at("completed_all").is_null())
      data.completed_all = j.at("completed_all").get<bool>();
    return data;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace Halfday::DownloadVideo
