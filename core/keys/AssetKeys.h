#pragma once
// Names of pooled objects, loader data and file extensions.
#include <string_view>

namespace Halfday {

struct UIContentKey {
  static constexpr std::string_view CharacterUIContent = "CharacterUIContent";
  static constexpr std::string_view UIContentDayRoom = "UIContentDayRoom";
  static constexpr std::string_view UIContentNightRoom = "UIContentNightRoom";
};

struct PrefabKey {
  static constexpr std::string_view AudioSource = "AudioSource";
};

struct PrefabKeys {
  static constexpr std::string_view WATCH_ICON = "WatchIcon";
};

struct FilenameKeys {
  // Every persisted record file and save-slot text file ends with it.
  static constexpr std::string_view TEXT = ".text";
};

// Asset file extensions: templates and timelines are JSON files in this engine.
struct FileNameKey {
  static constexpr std::string_view PNG = ".png";
  static constexpr std::string_view PLAYABLE = ".json";
  static constexpr std::string_view PREFAB = ".json";
};

struct LoaderKeys {
  static constexpr std::string_view MainMenu = "MainMenu";
  static constexpr std::string_view UI = "UI";
};

}  // namespace Halfday
