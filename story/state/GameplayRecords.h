#pragma once
// The gameplay records kept beside the settings: the gameplay record (slot in use, journey,
// slot history, flags), the two watched-timeline lists, the dialogue record and the energy
// record, each with its holder.
//
// The gameplay holder's six watchers read the record currently in Data (through the holder),
// so a record replaced by the full progress reset is watched and saved at the next frame. The
// slot history is not watched: in play a history-only change is written with the next save;
// at quit it is written if it was not yet.
#include "core/persistence/PersistentData.h"
#include "core/persistence/PersistentDataHolder.h"
#include "engine/json/JsonRecord.h"
#include "engine/kernel/ComponentRegistry.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Halfday {

struct GameplayPersistentData : PersistentData {
  int SlotIndex = 0;
  std::string CurrentTimeline;   // the journey, clip names joined with "|"
  std::string TimelineSaveSlot;  // the slot history, slot numbers joined with "|"
  bool HasNewGamePlus = false;
  bool CurrentGameCompleted = false;
  bool DaskaIsUnlocked = false;
  bool FirstPlayed = false;

  static void DescribeFields(Engine::Json::RecordFields<GameplayPersistentData>& f) {
    f.Add("SlotIndex", &GameplayPersistentData::SlotIndex)
        .Add("CurrentTimeline", &GameplayPersistentData::CurrentTimeline)
        .Add("TimelineSaveSlot", &GameplayPersistentData::TimelineSaveSlot)
        .Add("HasNewGamePlus", &GameplayPersistentData::HasNewGamePlus)
        .Add("CurrentGameCompleted", &GameplayPersistentData::CurrentGameCompleted)
        .Add("DaskaIsUnlocked", &GameplayPersistentData::DaskaIsUnlocked)
        .Add("FirstPlayed", &GameplayPersistentData::FirstPlayed)
        .Add("configId", &PersistentData::configId);
  }
};

struct VideoWatchedPersistentData {
  std::vector<std::string> VideoWatchedList;
  static void DescribeFields(Engine::Json::RecordFields<VideoWatchedPersistentData>& f) {
    f.Add("VideoWatchedList", &VideoWatchedPersistentData::VideoWatchedList);
  }
};

struct VideoWatchedPermanantPersistentData {
  std::vector<std::string> VideoWatchedList;
  static void DescribeFields(Engine::Json::RecordFields<VideoWatchedPermanantPersistentData>& f) {
    f.Add("VideoWatchedList", &VideoWatchedPermanantPersistentData::VideoWatchedList);
  }
};

struct GameplayDialoguePersistentData : PersistentData {
  std::map<std::string, std::string> Characters;
  std::vector<std::string> CharacterWasPlayed;
  static void DescribeFields(Engine::Json::RecordFields<GameplayDialoguePersistentData>& f) {
    f.Add("Characters", &GameplayDialoguePersistentData::Characters)
        .Add("CharacterWasPlayed", &GameplayDialoguePersistentData::CharacterWasPlayed)
        .Add("configId", &PersistentData::configId);
  }
};

struct EnergyPersistentData : PersistentData {
  int currentEnegy = 0;
  std::string lastRegenTimeStamp;  // local time, ISO 8601
  static void DescribeFields(Engine::Json::RecordFields<EnergyPersistentData>& f) {
    f.Add("currentEnegy", &EnergyPersistentData::currentEnegy)
        .Add("lastRegenTimeStamp", &EnergyPersistentData::lastRegenTimeStamp)
        .Add("configId", &PersistentData::configId);
  }
};

class GameplayData : public PersistentDataHolder<GameplayPersistentData> {
  HALFDAY_COMPONENT(GameplayData, "Halfday::GameplayData")

 public:
  static void DescribeFields(Engine::FieldList<GameplayData>& f) { PersistentDataHolderBase::DescribeFields(f); }

  void CreateDefaultData() override;
  void SaveData() override;

  void UpdateCharacterTimeline(const std::string& clipName);
  void RemoveCharacterTimeline(const std::string& clipName);
  void UpdateTimelineSaveSlot(int saveslot);
  void RemoveTimelineSaveSlot(int saveslot);
  // With fewer than two entries: the first entry (slot 0 when it is not an integer), with a
  // warning; "" and 0 for an empty list.
  std::string GetPreviousTimeline() const;
  int GetPreviousTimelineSaveSlot() const;
  std::string GetCurrentTimeline() const { return Data->CurrentTimeline; }
  std::vector<std::string> GetCurrentTimelineList() const;
  std::string GetCurrentSaveSlot() const { return Data->TimelineSaveSlot; }
  void SetNewGamePlus() { Data->HasNewGamePlus = true; }
  void ResetTimeline();

  // The list with join appended unless an entry equals it; a name holding "|" is refused.
  static std::string JoinString(const std::string& current, const std::string& join);
  // The entries up to and including the first equal to remove; unchanged when none is.
  static std::string RemoveString(const std::string& current, const std::string& remove);

  std::map<std::string, std::vector<std::string>> CharacterTimeline;  // not persisted

 protected:
  void FirstFrame() override;
  void OnApplicationQuit() override;

 private:
  std::string _savedSlotHistory;
};

class VideoWatchedData : public PersistentDataHolder<VideoWatchedPersistentData> {
  HALFDAY_COMPONENT(VideoWatchedData, "Halfday::VideoWatchedData")

 public:
  static void DescribeFields(Engine::FieldList<VideoWatchedData>& f) { PersistentDataHolderBase::DescribeFields(f); }
  void CreateDefaultData() override { Data = std::make_shared<VideoWatchedPersistentData>(); }
  void AddTimelineToWatchList(const std::string& timelineName);
  bool HasWatchedVideo(const std::string& timelineName) const;
};

class VideoPermanantWatchedData : public PersistentDataHolder<VideoWatchedPermanantPersistentData> {
  HALFDAY_COMPONENT(VideoPermanantWatchedData, "Halfday::VideoPermanantWatchedData")

 public:
  static void DescribeFields(Engine::FieldList<VideoPermanantWatchedData>& f);
  void CreateDefaultData() override { Data = std::make_shared<VideoWatchedPermanantPersistentData>(); }
  void AddTimelineToWatchList(const std::string& timelineName);
  bool HasWatchedVideo(const std::string& timelineName) const;
  void AddAllTimelineToWatchList();
  // Authoring: _allVideos from the two CSV texts (per line "name,slot").
  void ReadTextAssets(std::string_view timelineFile, std::string_view checkpointFile);

  std::vector<std::string> _allVideos;
};

class GameDialogueSaveData : public PersistentDataHolder<GameplayDialoguePersistentData> {
  HALFDAY_COMPONENT(GameDialogueSaveData, "Halfday::GameDialogueSaveData")

 public:
  static void DescribeFields(Engine::FieldList<GameDialogueSaveData>& f) { PersistentDataHolderBase::DescribeFields(f); }
  void CreateDefaultData() override { Data = std::make_shared<GameplayDialoguePersistentData>(); }
  bool GetCharacterWasPlayed(const std::string& timelineName) const;

 protected:
  void FirstFrame() override;
};

class EnergyData : public PersistentDataHolder<EnergyPersistentData> {
  HALFDAY_COMPONENT(EnergyData, "Halfday::EnergyData")

 public:
  static void DescribeFields(Engine::FieldList<EnergyData>& f) { PersistentDataHolderBase::DescribeFields(f); }
  void CreateDefaultData() override;
};

class GameSaveData : public Engine::Component {
  HALFDAY_COMPONENT(GameSaveData, "Halfday::GameSaveData")
};

// Per line "name,slot": both cells trimmed (a CR too); blank lines skipped; a line with fewer
// than two cells skipped with a warning naming the source.
struct CsvSlotLine {
  std::string Name;
  std::string Slot;
};
std::vector<CsvSlotLine> ReadSlotCsv(std::string_view text, std::string_view source);

}  // namespace Halfday
