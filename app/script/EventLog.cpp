/*
 * Gathers what happens in a scripted run into one ordered list of entries. Events and screens
 * arrive by subscription at the moment they are published, while saves are found by comparing the
 * slot files with the texts remembered from the last look. Both ways end in Add, which stamps the
 * time and builds the finished line, so Text only has to join the lines.
 */
#include "app/script/EventLog.h"

#include "core/events/GamePlayEvents.h"
#include "core/events/SoundEvents.h"
#include "core/keys/EnumInfo.h"
#include "core/pools/ObjectPoolManager.h"
#include "engine/dialogue/SavedGame.h"
#include "engine/files/AtomicFile.h"
#include "engine/files/FileSystem.h"
#include "engine/kernel/Runtime.h"
#include "story/state/SlotFiles.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <set>

namespace Halfday::Script {

namespace {

// Progress reports differ from machine to machine in how often they come.
const std::set<std::string_view> kLeftOut = {"OnLoadSceneProgress"};

// The story values of a save: the dialogue manager's record is the whole Lua store.
constexpr std::string_view kStoryRecord = "DialogueManager2D(Clone)";

// Subscribe picks one of these overloads by the payload type of each stream. An empty result, as
// here, makes Add leave the detail out of the line.
std::string Describe(const Engine::Unit&) { return {}; }
// Written as a JSON string, so quotes and line breaks inside the text are escaped and an entry
// stays on one line.
std::string Describe(const std::string& text) { return nlohmann::json(text).dump(); }
std::string Describe(bool value) { return value ? "true" : "false"; }
std::string Describe(int value) { return std::to_string(value); }
// Gives the shortest text that reads back as the same float, so 0.1f is logged as 0.1 and not as
// 0.100000.
std::string Describe(float value) { return fmt::format("{}", value); }
std::string Describe(const SaveSlotMappingData& data) {
  return fmt::format("{} slot {}", Describe(data.ClipName), data.SaveSlot);
}
template <ListedEnum E>
std::string Describe(E value) {
  // A value that no listed member has is logged as its number.
  for (const auto& member : EnumInfo<E>::Members)
    if (member.Value == value) return std::string(member.Name);
  return std::to_string(static_cast<int>(value));
}

const char* KindName(EntryKind kind) {
  switch (kind) {
    case EntryKind::Event: return "event";
    case EntryKind::Screen: return "screen";
    case EntryKind::Save: return "save";
    case EntryKind::Step: return "step";
    case EntryKind::Failure: return "failed";
  }
  return "?";
}

// Each failure gives a description of its own instead of stopping the log: empty text, a save that
// cannot be read, or one without the story record. Story data that is not JSON is logged as it
// stands, since the parse is told not to throw.
std::string DescribeSave(const std::string& text) {
  if (text.empty()) return "deleted";
  std::string error;
  auto game = Engine::SavedGameSerializer::FromText(text, &error);
  if (!game) return "unreadable: " + error;
  const Engine::SavedGameRecord* story = game->Find(kStoryRecord);
  if (!story) return fmt::format("scene {} without story values", Describe(game->SceneName));
  // Compact and with sorted keys, so the same values always read the same.
  nlohmann::json values = nlohmann::json::parse(story->Data, nullptr, false);
  return fmt::format("scene {} {}", Describe(game->SceneName), values.is_discarded() ? story->Data : values.dump());
}

}  // namespace

// Expands the same stream lists as Subscribe and leaves out the same names, so an event accepted
// here is one that gets logged. The script reader relies on this to refuse a wait for an event
// that could never show up.
bool IsLoggedEvent(std::string_view name) {
  if (kLeftOut.contains(name)) return false;
#define HALFDAY_IS_STREAM(Name, Payload) \
  if (name == #Name) return true;
  HALFDAY_GAMEPLAY_STREAMS(HALFDAY_IS_STREAM)
  HALFDAY_SOUND_STREAMS(HALFDAY_IS_STREAM)
#undef HALFDAY_IS_STREAM
  return false;
}

EventLog::EventLog(Engine::Runtime& runtime) : _runtime(runtime) {
  Subscribe();
  // Slots left by an earlier run in the same data folder are not saves of this one.
  ScanSaves(false);
}

// The callbacks write to _entries, which is destroyed before _subscriptions, so they are ended
// here while both still exist.
EventLog::~EventLog() { _subscriptions.Clear(); }

void EventLog::Subscribe() {
// Name serves twice: as the function that returns the stream and, as #Name, as the text in the
// log. The callback is generic so that Describe is chosen anew for each payload type.
#define HALFDAY_LOG_STREAM(Owner, Name)                                                                  \
  if (!kLeftOut.contains(#Name))                                                                        \
    _subscriptions.Add(Owner::Name().Subscribe([this](const auto& value) { Add(EntryKind::Event, #Name, \
                                                                               Describe(value)); }));
#define HALFDAY_LOG_GAMEPLAY(Name, Payload) HALFDAY_LOG_STREAM(GamePlayEvents, Name)
#define HALFDAY_LOG_SOUND(Name, Payload) HALFDAY_LOG_STREAM(SoundEvents, Name)
  HALFDAY_GAMEPLAY_STREAMS(HALFDAY_LOG_GAMEPLAY)
  HALFDAY_SOUND_STREAMS(HALFDAY_LOG_SOUND)
#undef HALFDAY_LOG_SOUND
#undef HALFDAY_LOG_GAMEPLAY
#undef HALFDAY_LOG_STREAM
  _subscriptions.Add(ObjectPoolManager::OnPoolTakenObject.Subscribe(
      [this](const std::string& name) { Add(EntryKind::Screen, name, name); }));
}

// At 12.5 seconds the line begins with "   12.500". The name is written for events only, because
// screens and saves already carry it in their detail.
void EventLog::Add(EntryKind kind, std::string name, std::string_view detail) {
  std::string line = fmt::format("{:9.3f} {}", _runtime.Time().UnscaledTime, KindName(kind));
  if (kind == EntryKind::Event) line += " " + name;
  if (!detail.empty()) line += fmt::format(" {}", detail);
  _entries.push_back({kind, std::move(name), std::string(detail), std::move(line)});
}

void EventLog::LookForSaves() { ScanSaves(true); }

void EventLog::ScanSaves(bool log) {
  const std::filesystem::path folder = SlotFiles::Folder();
  if (!Engine::Files::IsDirectory(folder)) return;
  std::vector<Engine::Files::DirectoryEntry> files;
  if (!Engine::Files::ListDirectory(folder, files)) return;
  for (const auto& file : files) {
    if (!file.IsFile || file.Path.extension() != ".text") continue;
    std::string text;
    // A file that cannot be read now keeps its old remembered text, so a later look can still
    // notice the change.
    if (!Engine::Files::ReadText(file.Path, text)) continue;
    const std::string slot = file.Path.stem().string();
    // A new slot is stored at once; a known one counts only if its text differs, and the new text
    // then replaces the old. Two writes between two looks therefore give one entry, with the later
    // text. The text is remembered even when log is false, which is how the constructor sets its
    // starting point.
    auto [known, added] = _slotTexts.try_emplace(slot, text);
    if (!added) {
      if (known->second == text) continue;
      known->second = text;
    }
    if (log) Add(EntryKind::Save, slot, slot + " " + DescribeSave(text));
  }
}

std::string EventLog::Text() const {
  std::string text;
  for (const Entry& entry : _entries) text += entry.Line + "\n";
  return text;
}

bool EventLog::WriteTo(const std::filesystem::path& file, std::string& error) const {
  return Engine::Files::ReplaceFile(file, Text(), &error);
}

}  // namespace Halfday::Script
