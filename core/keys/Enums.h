/*
 * Defines the shared enumerations and, for each, an EnumInfo specialisation that lists its members
 * with their names. Code that holds only a value searches the table for the matching entry, as
 * GameManager does to turn a LanguageEnum into its language code. The enumeration and its table
 * are separate lists that the compiler does not compare, so a new member must be added to both,
 * and the array's count raised. Entries given only a value and a name have a null description,
 * which callers must test for.
 */
#pragma once
// The game's enumerations. Values are stored in records, streams and scene data, so they never
// change; LanguageEnum's order also indexes the localization system's locales.
#include "core/keys/EnumInfo.h"

#include <cstdint>

namespace Halfday {

// GameTimeline is also a member of TimelineMode, where it is 0 and not 5; the two are unrelated
// types and numbers.
enum class SceneEnum : std::int32_t { Starter = 0, MainMenu = 1, Lobby = 2, GamePlay = 3, GameResult = 4, GameTimeline = 5 };
// GameEnd and GameOver are 6 and 7 here but 4 and 5 in DialogueType, so a cast between the two
// types gives the wrong member.
enum class GameStateEnum : std::int32_t { Start = 0, Pause = 1, End = 2, Quit = 3, Exit = 4, Resume = 5, GameEnd = 6, GameOver = 7 };
// Consecutive numbers, not bit masks: combining Option and Setting directly gives 1 | 2 = 3, which
// is Map. A set of states in one integer needs 1 << value, which for Map is 8.
enum class ActiveStateEnum : std::int32_t { Timeline = 0, Option = 1, Setting = 2, Map = 3, WaitingForChat = 4, GameOver = 5, Result = 6 };
// Descriptions are the dialogue system's language codes.
enum class LanguageEnum : std::int32_t { EN = 0, TH = 1, ZHHANS = 2, ZHANT = 3 };
// Day is 0, so converting the value to bool gives false for day and true for night.
enum class GameDateEnum : std::int32_t { Day = 0, Night = 1 };
enum class SoundEnum : std::int32_t { SFX = 0, MUSIC = 1, UI = 2 };
// Descriptions of the two sound enumerations are the clip names.
enum class SFXEnum : std::int32_t { UIClick = 0, Jump = 1, GameResult = 2, Countdown = 3, SFX_GameOver = 4, SFXGameEnd = 5 };
enum class MusicEnum : std::int32_t { Velloran = 0, DayAmbience = 1, NightAmbience = 2, GameEndBGM = 3, DayBGM = 4, NightBGM = 5, ChatBGM = 6 };
// There is no member for no room: a zero-initialised value is ClassRoom, so a missing room has to
// be represented outside the enumeration.
enum class RoomEnum : std::int32_t {
  ClassRoom = 0, DanceRoom = 1, TeyraRoom = 2, Garden = 3, ScienceBuilding = 4, ScienceRoom = 5, ClubRoom = 6,
  Library = 7, ArtRoom = 8, FootballField = 9, Schoolyard = 10, Rooftop = 11, TeacherRoom = 12
};
enum class DeviceMode : std::int32_t { VR = 0, AR = 1, MobileVR = 2, Cardboard = 3, Mobile2D = 4, PC = 5, IOS = 6 };
enum class TimelineMode : std::int32_t { GameTimeline = 0, Story = 1 };
// Orvel has no entry in CharacterKey, so a character's name from this enumeration is not in each
// case a listed actor key.
enum class CharacterEnum : std::int32_t { Teyra = 0, Volmarin = 1, Ossic = 2, Daska = 3, Mireva = 4, Main = 5, Orvel = 6 };
// The digits in the names run one ahead of the values: converting 1 gives NPC2. CharacterKey lists
// NPC1 and NPC2 but not NPC3.
enum class NPCName : std::int32_t { NPC1 = 0, NPC2 = 1, NPC3 = 2 };
enum class TrackingType : std::int32_t { None = 0, Unknown = 1, Hit = 2, Reach = 3, Kill = 4, Use = 5, Dead = 6 };
enum class CollisionType : std::int32_t { None = 0, Unknown = 1, Colission = 2, Trigger = 3 };
enum class BrimtideHandleMode : std::int32_t { Editor = 0, Normal = 1 };
// Zero is Move, a real action, unlike the two enumerations below, where a zero-initialised value
// is None.
enum class ObjectHandleMode : std::int32_t { Move = 0, Rotate = 1, Scale = 2, Rect = 3, Delete = 4, Spawn = 5 };
enum class InputHandleMode : std::int32_t { None = 0, Select = 1, Drag = 2, Release = 3 };
enum class BrimtideCameraMode : std::int32_t { None = 0, Orbit = 1, Pan = 2, Zoom = 3, BoxSelection = 4 };
// What a dialog-control clip does when it reaches full weight; timeline files name it or give its number.
enum class DialogueType : std::int32_t { Continue = 0, End = 1, ContinueAndEnd = 2, SendMessage = 3, GameEnd = 4, GameOver = 5 };

// The using enum declaration reaches only into this specialisation. That lets the tables use bare
// member names even where enumerations share one, such as GameOver.
template <>
struct EnumInfo<SceneEnum> {
  using enum SceneEnum;
  // The count must equal the number of entries. One too small fails to compile, but one too large
  // compiles and leaves trailing entries with value 0 and an empty name.
  static constexpr std::array<EnumMember<SceneEnum>, 6> Members{{
      {Starter, "Starter"}, {MainMenu, "MainMenu"}, {Lobby, "Lobby"},
      {GamePlay, "GamePlay"}, {GameResult, "GameResult"}, {GameTimeline, "GameTimeline"}}};
};

template <>
struct EnumInfo<GameStateEnum> {
  using enum GameStateEnum;
  static constexpr std::array<EnumMember<GameStateEnum>, 8> Members{{
      {Start, "Start"}, {Pause, "Pause"}, {End, "End"}, {Quit, "Quit"},
      {Exit, "Exit"}, {Resume, "Resume"}, {GameEnd, "GameEnd"}, {GameOver, "GameOver"}}};
};

template <>
struct EnumInfo<ActiveStateEnum> {
  using enum ActiveStateEnum;
  static constexpr std::array<EnumMember<ActiveStateEnum>, 7> Members{{
      {Timeline, "Timeline"}, {Option, "Option"}, {Setting, "Setting"}, {Map, "Map"},
      {WaitingForChat, "WaitingForChat"}, {GameOver, "GameOver"}, {Result, "Result"}}};
};

template <>
struct EnumInfo<LanguageEnum> {
  using enum LanguageEnum;
  // One entry links three things: ZHHANS selects the locale at index 2 and the dialogue code
  // zh-hans. A new language therefore needs a locale at its own index and a description here,
  // since SwitchLanguage refuses a language without one.
  static constexpr std::array<EnumMember<LanguageEnum>, 4> Members{{
      {EN, "EN", "en"}, {TH, "TH", "th"}, {ZHHANS, "ZHHANS", "zh-hans"}, {ZHANT, "ZHANT", "zh-hant"}}};
};

template <>
struct EnumInfo<GameDateEnum> {
  using enum GameDateEnum;
  // The three opening braces belong to the std::array, the C array inside it and the first entry.
  static constexpr std::array<EnumMember<GameDateEnum>, 2> Members{{{Day, "Day"}, {Night, "Night"}}};
};

template <>
struct EnumInfo<SoundEnum> {
  using enum SoundEnum;
  static constexpr std::array<EnumMember<SoundEnum>, 3> Members{{{SFX, "SFX"}, {MUSIC, "MUSIC"}, {UI, "UI"}}};
};

template <>
struct EnumInfo<SFXEnum> {
  using enum SFXEnum;
  // The clip name is not always the member's name: GameResult maps to gameresult in lower case and
  // SFXGameEnd to SFX_End, so Name cannot stand in for Description.
  static constexpr std::array<EnumMember<SFXEnum>, 6> Members{{
      {UIClick, "UIClick", "UIClick"}, {Jump, "Jump", "Jump"}, {GameResult, "GameResult", "gameresult"},
      {Countdown, "Countdown", "Countdown"}, {SFX_GameOver, "SFX_GameOver", "SFX_GameOver"},
      {SFXGameEnd, "SFXGameEnd", "SFX_End"}}};
};

template <>
struct EnumInfo<MusicEnum> {
  using enum MusicEnum;
  // Clip names follow no single pattern: DayBGM becomes BGM_Day, ChatBGM becomes BGM_CHAT in
  // capitals, and the ambience clips are all lower case.
  static constexpr std::array<EnumMember<MusicEnum>, 7> Members{{
      {Velloran, "Velloran", "Velloran"}, {DayAmbience, "DayAmbience", "dayambience"},
      {NightAmbience, "NightAmbience", "nightambience"}, {GameEndBGM, "GameEndBGM", "BGM_End"},
      {DayBGM, "DayBGM", "BGM_Day"}, {NightBGM, "NightBGM", "BGM_Night"}, {ChatBGM, "ChatBGM", "BGM_CHAT"}}};
};

template <>
struct EnumInfo<RoomEnum> {
  using enum RoomEnum;
  static constexpr std::array<EnumMember<RoomEnum>, 13> Members{{
      {ClassRoom, "ClassRoom"}, {DanceRoom, "DanceRoom"}, {TeyraRoom, "TeyraRoom"}, {Garden, "Garden"},
      {ScienceBuilding, "ScienceBuilding"}, {ScienceRoom, "ScienceRoom"}, {ClubRoom, "ClubRoom"},
      {Library, "Library"}, {ArtRoom, "ArtRoom"}, {FootballField, "FootballField"},
      {Schoolyard, "Schoolyard"}, {Rooftop, "Rooftop"}, {TeacherRoom, "TeacherRoom"}}};
};

template <>
struct EnumInfo<DeviceMode> {
  using enum DeviceMode;
  static constexpr std::array<EnumMember<DeviceMode>, 7> Members{{
      {VR, "VR"}, {AR, "AR"}, {MobileVR, "MobileVR"}, {Cardboard, "Cardboard"},
      {Mobile2D, "Mobile2D"}, {PC, "PC"}, {IOS, "IOS"}}};
};

template <>
struct EnumInfo<TimelineMode> {
  using enum TimelineMode;
  static constexpr std::array<EnumMember<TimelineMode>, 2> Members{{{GameTimeline, "GameTimeline"}, {Story, "Story"}}};
};

template <>
struct EnumInfo<CharacterEnum> {
  using enum CharacterEnum;
  static constexpr std::array<EnumMember<CharacterEnum>, 7> Members{{
      {Teyra, "Teyra"}, {Volmarin, "Volmarin"}, {Ossic, "Ossic"}, {Daska, "Daska"},
      {Mireva, "Mireva"}, {Main, "Main"}, {Orvel, "Orvel"}}};
};

template <>
struct EnumInfo<NPCName> {
  using enum NPCName;
  static constexpr std::array<EnumMember<NPCName>, 3> Members{{{NPC1, "NPC1"}, {NPC2, "NPC2"}, {NPC3, "NPC3"}}};
};

template <>
struct EnumInfo<TrackingType> {
  using enum TrackingType;
  static constexpr std::array<EnumMember<TrackingType>, 7> Members{{
      {None, "None"}, {Unknown, "Unknown"}, {Hit, "Hit"}, {Reach, "Reach"},
      {Kill, "Kill"}, {Use, "Use"}, {Dead, "Dead"}}};
};

template <>
struct EnumInfo<CollisionType> {
  using enum CollisionType;
  // The spelling Colission is the same in the identifier and the string; changing only one would
  // make the name lookup disagree with the code.
  static constexpr std::array<EnumMember<CollisionType>, 4> Members{{
      {None, "None"}, {Unknown, "Unknown"}, {Colission, "Colission"}, {Trigger, "Trigger"}}};
};

template <>
struct EnumInfo<BrimtideHandleMode> {
  using enum BrimtideHandleMode;
  static constexpr std::array<EnumMember<BrimtideHandleMode>, 2> Members{{{Editor, "Editor"}, {Normal, "Normal"}}};
};

template <>
struct EnumInfo<ObjectHandleMode> {
  using enum ObjectHandleMode;
  static constexpr std::array<EnumMember<ObjectHandleMode>, 6> Members{{
      {Move, "Move"}, {Rotate, "Rotate"}, {Scale, "Scale"}, {Rect, "Rect"}, {Delete, "Delete"}, {Spawn, "Spawn"}}};
};

template <>
struct EnumInfo<InputHandleMode> {
  using enum InputHandleMode;
  static constexpr std::array<EnumMember<InputHandleMode>, 4> Members{{
      {None, "None"}, {Select, "Select"}, {Drag, "Drag"}, {Release, "Release"}}};
};

template <>
struct EnumInfo<BrimtideCameraMode> {
  using enum BrimtideCameraMode;
  static constexpr std::array<EnumMember<BrimtideCameraMode>, 5> Members{{
      {None, "None"}, {Orbit, "Orbit"}, {Pan, "Pan"}, {Zoom, "Zoom"}, {BoxSelection, "BoxSelection"}}};
};

template <>
struct EnumInfo<DialogueType> {
  using enum DialogueType;
  // Timeline files may give a member by name, so these strings are part of that file format as
  // much as the numbers are.
  static constexpr std::array<EnumMember<DialogueType>, 6> Members{{
      {Continue, "Continue"}, {End, "End"}, {ContinueAndEnd, "ContinueAndEnd"},
      {SendMessage, "SendMessage"}, {GameEnd, "GameEnd"}, {GameOver, "GameOver"}}};
};

}  // namespace Halfday
