#pragma once
// A saved game and its JSON text:
//   {"version":1,"sceneName":"Gameplay2D",
//    "list":[{"key":"DialogueManager2D(Clone)","sceneIndex":-1,"data":"<store save data>"}]}
// Parsing validates the whole shape; the record data stays text until the dialogue system
// parses it as data.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct SavedGameRecord {
  std::string Key;
  int SceneIndex = -1;
  std::string Data;
};

struct SavedGame {
  int Version = 1;
  std::string SceneName;
  std::vector<SavedGameRecord> List;

  const SavedGameRecord* Find(std::string_view key) const;
};

namespace SavedGameSerializer {
inline constexpr std::size_t MaxTextBytes = 8u << 20;

std::string ToText(const SavedGame& game, bool pretty = false);
// nullopt with the reason in *error.
std::optional<SavedGame> FromText(std::string_view text, std::string* error);
}  // namespace SavedGameSerializer

}  // namespace Engine
