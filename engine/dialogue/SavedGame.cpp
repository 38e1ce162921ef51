#include "engine/dialogue/SavedGame.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace Engine {

using Json = nlohmann::json;

const SavedGameRecord* SavedGame::Find(std::string_view key) const {
  for (const auto& record : List)
    if (record.Key == key) return &record;
  return nullptr;
}

namespace SavedGameSerializer {

std::string ToText(const SavedGame& game, bool pretty) {
  Json list = Json::array();
  for (const auto& record : game.List)
    list.push_back({{"key", record.Key}, {"sceneIndex", record.SceneIndex}, {"data", record.Data}});
  Json root = {{"version", game.Version}, {"sceneName", game.SceneName}, {"list", std::move(list)}};
  return root.dump(pretty ? 2 : -1, ' ', false, Json::error_handler_t::replace);
}

std::optional<SavedGame> FromText(std::string_view text, std::string* error) {
  auto fail = [&](std::string reason) -> std::optional<SavedGame> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  if (text.size() > MaxTextBytes) return fail(fmt::format("saved game of {} bytes is over the limit", text.size()));
  Json root = Json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded()) return fail("saved game is not JSON");
  if (!root.is_object()) return fail("saved game is not a JSON object");
  auto isInt = [](const Json& j) {
    return j.is_number_integer() && j.get<std::int64_t>() >= INT32_MIN && j.get<std::int64_t>() <= INT32_MAX;
  };
  SavedGame game;
  auto version = root.find("version");
  if (version == root.end() || !isInt(*version)) return fail("saved game has no integer \"version\"");
  game.Version = version->get<int>();
  if (auto scene = root.find("sceneName"); scene != root.end()) {
    if (!scene->is_string()) return fail("saved game \"sceneName\" is not text");
    game.SceneName = scene->get<std::string>();
  }
  auto list = root.find("list");
  if (list == root.end() || !list->is_array()) return fail("saved game has no \"list\" of records");
  for (const auto& j : *list) {
    if (!j.is_object()) return fail("a saved game record is not an object");
    auto key = j.find("key");
    auto data = j.find("data");
    auto index = j.find("sceneIndex");
    if (key == j.end() || !key->is_string()) return fail("a saved game record has no text \"key\"");
    if (data == j.end() || !data->is_string()) return fail("a saved game record has no text \"data\"");
    if (index != j.end() && !isInt(*index)) return fail("a saved game record's \"sceneIndex\" is not an integer");
    game.List.push_back({key->get<std::string>(), index != j.end() ? index->get<int>() : -1, data->get<std::string>()});
  }
  return game;
}

}  // namespace SavedGameSerializer
}  // namespace Engine
