/*
 * Converts saved games to JSON text and back. ToText writes the version, scene name and record
 * list; FromText checks the size, parses, and reads the same members back, turning a read error
 * into nullopt. A record's data is carried as a plain string and not interpreted here.
 */
#include "engine/dialogue/SavedGame.h"

#include "engine/kernel/JsonRead.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace Engine {

using JsonValue = nlohmann::json;

// With duplicate keys the first record wins. The pointer refers into List, so changing List can
// invalidate it.
const SavedGameRecord* SavedGame::Find(std::string_view key) const {
  for (const auto& record : List)
    if (record.Key == key) return &record;
  return nullptr;
}

namespace SavedGameSerializer {

std::string ToText(const SavedGame& game, bool pretty) {
  // Created as an array explicitly so that a game without records is written as [] and not null.
  JsonValue list = JsonValue::array();
  for (const auto& record : game.List)
    list.push_back({{"key", record.Key}, {"sceneIndex", record.SceneIndex}, {"data", record.Data}});
  JsonValue root = {{"version", game.Version}, {"sceneName", game.SceneName}, {"list", std::move(list)}};
  // Invalid UTF-8 is replaced instead of making dump throw. An indent of -1 puts everything on one
  // line.
  return root.dump(pretty ? 2 : -1, ' ', false, JsonValue::error_handler_t::replace);
}

std::optional<SavedGame> FromText(std::string_view text, std::string* error) {
  // Tested before parsing, so oversized text costs no parse; exactly MaxTextBytes is still
  // accepted.
  if (text.size() > MaxTextBytes) {
    if (error) *error = fmt::format("saved game of {} bytes is over the limit", text.size());
    return std::nullopt;
  }
  try {
    JsonValue document = Json::Parse(text, "saved game");
    return Json::Checked([&] {
      Json::Cursor root(document);
      SavedGame game;
      game.Version = root.ExpectObject().Get<int>("version");
      game.SceneName = root.String("sceneName", {});
      Json::Cursor list = root.Member("list");
      for (auto record : list.Elements()) {
        record.ExpectObject();
        // A ReadError from one record refuses the whole game, so no partly filled list is
        // returned.
        game.List.push_back({record.String("key"), record.Get<int>("sceneIndex", -1), record.String("data")});
      }
      return game;
    });
  } catch (const Json::ReadError& e) {
    if (error) *error = fmt::format("saved game refused: {}", e.what());
    return std::nullopt;
  }
}

}  // namespace SavedGameSerializer
}  // namespace Engine
