/*
 * Holds the default values, edits and save timing of the persisted gameplay, watched-video,
 * dialogue and energy records. The journey and the slot history are bar-joined strings: JoinString
 * and RemoveString edit them, and Pieces splits them for the readers. Edits to the gameplay record
 * only change Data; the watchers set up in FirstFrame notice the new value and save it. The
 * watched lists have no such watchers and save as part of each real addition.
 */
#include "story/state/GameplayRecords.h"

#include "core/events/GamePlayEvents.h"
#include "core/persistence/PersistentDataCenter.h"
#include "engine/dialogue/StoryList.h"
#include "engine/kernel/Log.h"
#include "engine/reactive/FrameSources.h"

#include <charconv>
#include <ctime>

namespace Halfday {

namespace {

// The raw pieces between bars, empty ones kept (a leading "|" gives an empty first piece).
std::vector<std::string_view> Pieces(std::string_view list) {
  // The pieces are views into the caller's text, so that text must outlive them and stay
  // unchanged.
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    auto end = list.find('|', start);
    out.push_back(list.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    // There is at least one piece, even for "", so callers may take front() without a check. "a|"
    // gives "a" and an empty piece.
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

std::optional<int> ParseSlot(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be one int: "12" gives 12, while "12a", " 12", "" and a number too large
  // for int give nothing.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

template <typename F, typename A>
void Watch(Engine::Component& owner, F getter, A action) {
  Engine::ObserveEveryValueChanged(std::move(getter), Engine::FirstReading::AtNextUpdate)
      .Subscribe(std::move(action))
      .AddTo(owner);
}

bool Holds(const std::vector<std::string>& list, const std::string& name) {
  for (const auto& e : list)
    if (e == name) return true;
  return false;
}

}  // namespace

std::vector<CsvSlotLine> ReadSlotCsv(std::string_view text, std::string_view source) {
  std::vector<CsvSlotLine> lines;
  std::size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    // A last line without a newline runs to the end of the text; start then passes the size and
    // ends the loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trim(text.substr(start, end - start));
    start = end + 1;
    // Counted before blank lines are skipped, so a warning gives the position in the source text,
    // starting at 1.
    ++number;
    if (line.empty()) continue;
    auto comma = line.find(',');
    if (comma == std::string_view::npos) {
      Engine::Log::Warning("{} line {}: fewer than two cells, skipped", source, number);
      continue;
    }
    auto second = line.substr(comma + 1);
    // Cells after the second are dropped: "a, 3, x" yields "a" and "3". Quotes have no special
    // meaning, so a comma inside them splits too.
    second = second.substr(0, second.find(','));
    lines.push_back({std::string(Trim(line.substr(0, comma))), std::string(Trim(second))});
  }
  return lines;
}

// --- gameplay record

void GameplayData::CreateDefaultData() {
  auto d = std::make_shared<GameplayPersistentData>();
  // A new record has slot -1, whereas ResetTimeline puts the slot at 0.
  d->SlotIndex = -1;
  d->CurrentTimeline = "Checkpoint_Start";
  d->TimelineSaveSlot = "0";
  d->HasNewGamePlus = false;
  d->CurrentGameCompleted = false;
  d->DaskaIsUnlocked = false;
  d->FirstPlayed = true;
  Data = std::move(d);
}

void GameplayData::SaveData() {
  // Noted on each save, whichever watcher caused it, so that OnApplicationQuit writes again only
  // if the history has changed since.
  _savedSlotHistory = Data->TimelineSaveSlot;
  PersistentDataHolder<GameplayPersistentData>::SaveData();
}

// Setters such as SetNewGamePlus and ResetTimeline do not save by themselves; they rely on these
// watchers. A new field that must be saved on change needs its own line here.
void GameplayData::FirstFrame() {
  // Each watcher reads through the holder, so a replaced record is watched too.
  Watch(*this, [this] { return Data->SlotIndex; }, [this](int) { SaveData(); });
  Watch(*this, [this] { return Data->CurrentTimeline; }, [this](const std::string&) { SaveData(); });
  Watch(*this, [this] { return Data->HasNewGamePlus; }, [this](bool) { SaveData(); });
  Watch(*this, [this] { return Data->CurrentGameCompleted; }, [this](bool) { SaveData(); });
  Watch(*this, [this] { return Data->DaskaIsUnlocked; }, [this](bool) { SaveData(); });
  Watch(*this, [this] { return Data->FirstPlayed; }, [this](bool) { SaveData(); });
}

void GameplayData::OnApplicationQuit() {
  if (Data->TimelineSaveSlot != _savedSlotHistory) SaveData();
}

void GameplayData::UpdateCharacterTimeline(const std::string& clipName) {
  Engine::Log::Info("UpdateCharacterTimeline {} ", clipName);
  // This one clip enters neither the journey nor the permanent watched list.
  if (clipName == "Volmarin_Case4_N1_Prologue_CHAT") return;
  Data->CurrentTimeline = JoinString(Data->CurrentTimeline, clipName);
  // Runs even if the journey already held the clip. The permanent list is separate from the
  // journey, so a later cut by RemoveCharacterTimeline does not take the clip out of it.
  if (auto center = PersistentDataCenter::Instance())
    if (auto permanent = center->VideoPermanantWatchedData()) permanent->AddTimelineToWatchList(clipName);
}

void GameplayData::RemoveCharacterTimeline(const std::string& clipName) {
  Data->CurrentTimeline = RemoveString(Data->CurrentTimeline, clipName);
}

void GameplayData::UpdateTimelineSaveSlot(int saveslot) {
  // A slot is listed once, at its first use: adding 0 to "0|3" leaves "0|3" and does not move 0 to
  // the end.
  Data->TimelineSaveSlot = JoinString(Data->TimelineSaveSlot, std::to_string(saveslot));
}

void GameplayData::RemoveTimelineSaveSlot(int saveslot) {
  Data->TimelineSaveSlot = RemoveString(Data->TimelineSaveSlot, std::to_string(saveslot));
}

std::string GameplayData::GetPreviousTimeline() const {
  auto pieces = Pieces(Data->CurrentTimeline);
  // The last entry is the current one, so the one before it is returned: "A|B|C" gives "B".
  if (pieces.size() >= 2) return std::string(pieces[pieces.size() - 2]);
  Engine::Log::Warning("GetPreviousTimeline: the journey \"{}\" has fewer than two entries; the first is used",
                       Data->CurrentTimeline);
  return std::string(pieces.front());
}

int GameplayData::GetPreviousTimelineSaveSlot() const {
  auto pieces = Pieces(Data->TimelineSaveSlot);
  std::string_view entry = pieces.front();
  if (pieces.size() >= 2) {
    entry = pieces[pieces.size() - 2];
  } else {
    Engine::Log::Warning("GetPreviousTimelineSaveSlot: the slot history \"{}\" has fewer than two entries; the first is used",
                         Data->TimelineSaveSlot);
  }
  // A returned 0 can be a real slot 0 or the fallback; only the log tells them apart.
  if (auto slot = ParseSlot(entry)) return *slot;
  Engine::Log::Warning("GetPreviousTimelineSaveSlot: \"{}\" is not a slot number; slot 0 is used", entry);
  return 0;
}

std::vector<std::string> GameplayData::GetCurrentTimelineList() const {
  std::vector<std::string> out;
  // Copied into strings because the pieces only view Data. An empty journey gives a list with one
  // empty string, not an empty list.
  for (auto p : Pieces(Data->CurrentTimeline)) out.emplace_back(p);
  return out;
}

// Restarts the journey but keeps HasNewGamePlus, CurrentGameCompleted and FirstPlayed.
void GameplayData::ResetTimeline() {
  Engine::Log::Info("Reset timeline ");
  Data->CurrentTimeline = "Checkpoint_Start";
  Data->SlotIndex = 0;
  Data->TimelineSaveSlot = "0";
  Data->DaskaIsUnlocked = false;
}

std::string GameplayData::JoinString(const std::string& current, const std::string& join) {
  for (auto p : Pieces(current))
    if (p == join) return current;
  auto joined = Engine::StoryList::Append(current, join);
  // When Append refuses the name, the list is returned as it was.
  return joined ? *joined : current;
}

std::string GameplayData::RemoveString(const std::string& current, const std::string& remove) {
  std::size_t start = 0;
  while (true) {
    auto end = current.find('|', start);
    std::size_t stop = end == std::string::npos ? current.size() : end;
    // Whole entries are compared, so "1" does not match inside "12". Cutting "0|12|1|5" at "1"
    // stops at position 6 and gives "0|12|1".
    if (std::string_view(current).substr(start, stop - start) == remove) return current.substr(0, stop);
    if (end == std::string::npos) return current;
    start = end + 1;
  }
}

// --- watched lists

void VideoWatchedData::AddTimelineToWatchList(const std::string& timelineName) {
  // A name already held returns here, so a repeat costs no save.
  if (Holds(Data->VideoWatchedList, timelineName)) return;
  Data->VideoWatchedList.push_back(timelineName);
  SaveData();
}

bool VideoWatchedData::HasWatchedVideo(const std::string& timelineName) const {
  return Holds(Data->VideoWatchedList, timelineName);
}

void VideoPermanantWatchedData::DescribeFields(Engine::FieldList<VideoPermanantWatchedData>& f) {
  PersistentDataHolderBase::DescribeFields(f);
  f.Add("_allVideos", &VideoPermanantWatchedData::_allVideos);
}

void VideoPermanantWatchedData::AddTimelineToWatchList(const std::string& timelineName) {
  Engine::Log::Info("Add timeline to watch list: {}", timelineName);
  if (!Holds(Data->VideoWatchedList, timelineName)) {
    Data->VideoWatchedList.push_back(timelineName);
    SaveData();
  }
  // Raised on each call, also when the name was already in the list and nothing was saved.
  GamePlayEvents::OnVideoPermanentAdded().OnNext(0);
}

bool VideoPermanantWatchedData::HasWatchedVideo(const std::string& timelineName) const {
  bool has = Holds(Data->VideoWatchedList, timelineName);
  Engine::Log::Info("HasWatchedVideo: {} contain {}", timelineName, has);
  return has;
}

void VideoPermanantWatchedData::AddAllTimelineToWatchList() {
  // The loop runs over a copy because each addition raises an event, and a subscriber that
  // refilled _allVideos would otherwise invalidate the iteration. Each new name is saved
  // separately.
  for (const auto& name : std::vector<std::string>(_allVideos)) AddTimelineToWatchList(name);
}

void VideoPermanantWatchedData::ReadTextAssets(std::string_view timelineFile, std::string_view checkpointFile) {
  // The two texts replace the old list. Names from the timeline text come first, a repeated name
  // keeps its first place, and the slot cell is only logged.
  _allVideos.clear();
  for (auto text : {timelineFile, checkpointFile})
    for (const auto& line : ReadSlotCsv(text, "watched-list CSV")) {
      if (!Holds(_allVideos, line.Name)) _allVideos.push_back(line.Name);
      Engine::Log::Info("{},{}", line.Name, line.Slot);
    }
}

// --- dialogue and energy records

bool GameDialogueSaveData::GetCharacterWasPlayed(const std::string& timelineName) const {
  // The character is the part before the first underscore: "Volmarin_Case4_N1" looks up
  // "Volmarin". Without an underscore the whole name is looked up.
  return Holds(Data->CharacterWasPlayed, timelineName.substr(0, timelineName.find('_')));
}

void GameDialogueSaveData::FirstFrame() {
  // Saves when the record holds another list object, not when the list changes inside.
  Watch(*this, [this] { return static_cast<const void*>(&Data->CharacterWasPlayed); },
        [this](const void*) { SaveData(); });
}

void EnergyData::CreateDefaultData() {
  auto d = std::make_shared<EnergyPersistentData>();
  d->currentEnegy = 3;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // The text carries no UTC offset, so whoever reads it must treat it as local time. Its 19
  // characters and the terminator fit the buffer.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  d->lastRegenTimeStamp = text;
  Data = std::move(d);
}

}  // namespace Halfday
