/*
 * Converts the download record to JSON text and back. Reading lets absent members keep their
 * defaults, but one member of the wrong type refuses the whole text, so a caller gets a full
 * record or nothing.
 */
#include "content/videopacks/DownloadProgressData.h"

#include "engine/kernel/JsonRead.h"
#include "engine/kernel/Log.h"

#include <nlohmann/json.hpp>

namespace Halfday::DownloadVideo {

using Json = nlohmann::ordered_json;

std::string ProgressToJson(const DownloadProgressData& data) {
  // The ordered JSON type keeps the order of insertion, so the order of these assignments is the
  // order in the file.
  Json j;
  j["selected_resolution"] = data.selected_resolution;
  j["completed"] = Json(data.completed);
  j["unzipped"] = Json(data.unzipped);
  j["completed_all"] = data.completed_all;
  return j.dump(2);
}

std::optional<DownloadProgressData> ParseProgress(std::string_view text) {
  try {
    Json document = Engine::Json::ParseOrdered(text, "the download progress");
    return Engine::Json::Checked([&] {
      Engine::Json::OrderedCursor j(document);
      j.ExpectObject();
      // Treats a null member like an absent one by returning an empty optional of the type Find
      // gives, so the reads below need a single test each.
      auto given = [&](std::string_view name) {
        auto member = j.Find(name);
        if (member && member->IsNull()) return decltype(member){};
        return member;
      };
      DownloadProgressData data;
      if (auto selected = given("selected_resolution")) data.selected_resolution = selected->AsString();
      if (auto completed = given("completed"))
        for (auto e : completed->Elements()) data.completed.insert(e.AsString());
      if (auto unzipped = given("unzipped"))
        for (auto e : unzipped->Elements()) data.unzipped.insert(e.AsString());
      if (auto all = given("completed_all")) data.completed_all = all->AsBool();
      return data;
    });
  } catch (const Engine::Json::ReadError& e) {
    Engine::Log::Warning("The download progress is refused: {}", e.what());
    return std::nullopt;
  }
}

}  // namespace Halfday::DownloadVideo
