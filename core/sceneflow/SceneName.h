/*
 * String constants that serve both as the content key of a load and as the key under which
 * SceneFlow stores the result.
 */
#pragma once
// The keys of the game's scenes in the content catalog.
#include <string_view>

namespace Halfday::SceneName {

// Lookups use the value, not the constant's name, and the two often differ, as here.
inline constexpr std::string_view TESTSCENEFLOW_SCENE1 = "SceneSample1";
inline constexpr std::string_view TESTSCENEFLOW_SCENE2 = "SceneSample2";
inline constexpr std::string_view TESTSCENEFLOW_SCENE3 = "SceneSample3";
inline constexpr std::string_view TESTSCENEFLOW_SCENE4 = "TESTSCENEFLOW_SCENE4";
inline constexpr std::string_view TESTSCENEFLOW_SCENE5 = "TESTSCENEFLOW_SCENE5";
inline constexpr std::string_view STARTER = "STARTER";
inline constexpr std::string_view EVENT_LOBBY = "EVENT_LOBBY";
// SceneFlow preloads this scene at start-up, along with MAIN_MENU and GAME_TIMELINE.
inline constexpr std::string_view GAMEPLAY_2D = "Gameplay2D";
inline constexpr std::string_view GAMEPLAY_VR = "GameplayVR";
inline constexpr std::string_view MAIN_MENU = "MainMenu";
inline constexpr std::string_view DOWNLOAD_VIDEO = "DownloadVideo";
inline constexpr std::string_view GAME_REULT = "GameResult";
inline constexpr std::string_view GAME_TIMELINE = "GameTimeline";
inline constexpr std::string_view GAME_RELOAD_GAMEPLAY = "ReloadGamePlay";

}  // namespace Halfday::SceneName
