/*
 * Gives record tests a private data folder and a center wired to its holders by hand. PlaceRecords
 * builds an inactive root, adds one child object per holder through AddHolder, passes the
 * references to the center and only then activates the root. RecordsTest supplies the folder, the
 * runtime options that point at it, and helpers to wait for the writer, exchange files and count
 * logged saves. PlaceRecords creates no Runtime, so the caller makes one from Options() first.
 */
#pragma once
// A data folder per test and a center placed as the start-up scene places it: one object per
// holder under a root that also carries the center, all woken together.
#include "core/persistence/PersistentDataCenter.h"
#include "core/settings/SettingsHolders.h"
#include "engine/files/FileSystem.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/Object.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace TestSupport {

// A small record for the center's gameplay-record slots.
struct PlainRecord : Halfday::PersistentData {
  int Value = 0;
  // Names configId, which lives in the base, beside Value, so both are fields of the record's
  // JSON.
  static void DescribeFields(Engine::Json::RecordFields<PlainRecord>& f) {
    f.Add("Value", &PlainRecord::Value).Add("configId", &Halfday::PersistentData::configId);
  }
};

class PlainHolder : public Halfday::PersistentDataHolder<PlainRecord> {
  HALFDAY_COMPONENT(PlainHolder, "Tests::PlainHolder")
 public:
  void CreateDefaultData() override {
    Data = std::make_shared<PlainRecord>();
    // 42 differs from the member's initial 0, so a test can tell a record filled by
    // CreateDefaultData from one merely constructed.
    Data->Value = 42;
  }
};

// References to holders that the Placement leaves out stay empty, both here and in what the center
// receives.
struct PlacedRecords {
  Engine::Ref<Engine::GameObject> Root;
  Engine::Ref<Halfday::PersistentDataCenter> Center;
  Engine::Ref<Halfday::DisplaySettingData> Display;
  Engine::Ref<Halfday::AudioSettingData> Audio;
  Engine::Ref<Halfday::ControlSettingData> Control;
  Engine::Ref<Halfday::LocalizeSettingData> Localize;
  Engine::Ref<PlainHolder> Gameplay, Dialogue, Watched, PermanentWatched;
};

struct Placement {
  bool Settings = true;        // the four settings holders
  bool GameplayRecords = true;  // plain holders in the four other slots
};

// An empty filename leaves the holder's own DirectoryPath and Filename alone, which is how the
// settings holders are placed. The root is still inactive at this point, so the path is set before
// the holder wakes.
template <typename H>
Engine::Ref<H> AddHolder(const Engine::Ref<Engine::GameObject>& root, const std::string& name,
                         const std::string& filename = {}) {
  auto object = Engine::GameObject::Create(name, root);
  auto holder = object->AddComponent<H>();
  if (!filename.empty()) {
    holder->DirectoryPath = "Gameplay";
    holder->Filename = filename;
  }
  return holder;
}

inline PlacedRecords PlaceRecords(Placement placement = {}) {
  PlacedRecords p;
  p.Root = Engine::GameObject::Create("PersistentDataCenter");
  p.Root->SetActive(false);  // the center wakes once its references are set, as scene data does
  Halfday::PersistentDataCenter::Holders holders;
  if (placement.Settings) {
    holders.Display = p.Display = AddHolder<Halfday::DisplaySettingData>(p.Root, "Display");
    holders.Audio = p.Audio = AddHolder<Halfday::AudioSettingData>(p.Root, "Audio");
    holders.Control = p.Control = AddHolder<Halfday::ControlSettingData>(p.Root, "Control");
    holders.Localize = p.Localize = AddHolder<Halfday::LocalizeSettingData>(p.Root, "Localize");
  }
  if (placement.GameplayRecords) {
    // These four holders share one type and one directory, so each needs a filename of its own to
    // keep its record apart.
    holders.Gameplay = p.Gameplay = AddHolder<PlainHolder>(p.Root, "Gameplay", "GameplayData");
    holders.Dialogue = p.Dialogue = AddHolder<PlainHolder>(p.Root, "Dialogue", "DialogueData");
    holders.Watched = p.Watched = AddHolder<PlainHolder>(p.Root, "Watched", "VideoWatched");
    holders.PermanentWatched = p.PermanentWatched = AddHolder<PlainHolder>(p.Root, "Permanent", "VideoPermanent");
  }
  p.Center = p.Root->AddComponent<Halfday::PersistentDataCenter>();
  // The chained assignments above already gave p its own references, so moving holders away takes
  // nothing from the returned value.
  p.Center->SetHolders(std::move(holders));
  p.Root->SetActive(true);
  return p;
}

class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _data = std::filesystem::path(::testing::TempDir()) /
            ("halfday-records-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what a run that ended before TearDown may have left, so a test starts from an empty
    // folder.
    std::filesystem::remove_all(_data);
    std::filesystem::create_directories(_data);
  }
  void TearDown() override { std::filesystem::remove_all(_data); }

  Engine::RuntimeOptions Options() const {
    Engine::RuntimeOptions o;
    o.Application.DataDir = _data;
    return o;
  }
  std::filesystem::path SettingsFile(const std::string& name) const { return _data / "Settings" / (name + ".text"); }
  // Saves go through a shared writer, so a test waits here before it reads a file it expects to be
  // written.
  static void WaitForWrites() { Engine::FileWriter::Shared().WaitIdle(); }
  static std::string Read(const std::filesystem::path& path) {
    std::string bytes;
    Engine::Files::ReadBytes(path, bytes);
    return bytes;
  }
  static void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    // On failure this returns from WriteFile only; the calling test goes on with the failure
    // recorded.
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // Number of "SaveData <name> (...)" lines so far.
  int Saves(const std::string& objectName) const {
    // rfind from position 0 matches only at the start of a line, and the " (" after the name keeps
    // a longer name with the same beginning from being counted.
    int n = 0;
    for (auto& l : _log.Lines())
      if (l.text.rfind("SaveData " + objectName + " (", 0) == 0) ++n;
    return n;
  }

  std::filesystem::path _data;
  LogCapture _log;
};

}  // namespace TestSupport
