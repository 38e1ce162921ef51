// The main thread's cost of persisted records: a frame in which a watched setting changes
// (watcher, announcement, serialisation, hand-off to the writer) against the same frame with
// no change, and the hand-off of all eight records at once. The file writes themselves run on
// the writer thread; queued writes of one file are merged, so the queue stays short.
// Target: the changing frame spends under 0.1 ms more than the quiet one.
#include "core/persistence/PersistentDataCenter.h"
#include "core/settings/SettingsHolders.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

struct PlainRecord : Halfday::PersistentData {
  int Value = 0;
  std::vector<std::string> Names;
  static void DescribeFields(Engine::Json::RecordFields<PlainRecord>& f) {
    f.Add("Value", &PlainRecord::Value).Add("Names", &PlainRecord::Names).Add("configId", &Halfday::PersistentData::configId);
  }
};

class PlainHolder : public Halfday::PersistentDataHolder<PlainRecord> {
  HALFDAY_COMPONENT(PlainHolder, "Bench::PlainHolder")
 public:
  void CreateDefaultData() override {
    Data = std::make_shared<PlainRecord>();
    for (int i = 0; i < 40; ++i) Data->Names.push_back("Teyra_Case" + std::to_string(i) + "_Prologue");
  }
};

// Eight holders under one center in a fresh data folder, first frame run.
class Records {
 public:
  Records() {
    Engine::Log::SetStderrEnabled(false);
    _data = std::filesystem::temp_directory_path() / "halfday-records-bench";
    std::filesystem::remove_all(_data);
    Engine::RuntimeOptions options;
    options.Application.DataDir = _data;
    _runtime = std::make_unique<Engine::Runtime>(options);
    auto root = Engine::GameObject::Create("PersistentDataCenter");
    root->SetActive(false);
    Halfday::PersistentDataCenter::Holders h;
    h.Display = Add<Halfday::DisplaySettingData>(root, "Display");
    h.Audio = Audio = Add<Halfday::AudioSettingData>(root, "Audio");
    h.Control = Add<Halfday::ControlSettingData>(root, "Control");
    h.Localize = Add<Halfday::LocalizeSettingData>(root, "Localize");
    h.Gameplay = Add<PlainHolder>(root, "Gameplay", "GameplayData");
    h.Dialogue = Add<PlainHolder>(root, "Dialogue", "DialogueData");
    h.Watched = Add<PlainHolder>(root, "Watched", "VideoWatched");
    h.PermanentWatched = Add<PlainHolder>(root, "Permanent", "VideoPermanent");
    All = {h.Display, h.Audio, h.Control, h.Localize, h.Gameplay, h.Dialogue, h.Watched, h.PermanentWatched};
    auto center = root->AddComponent<Halfday::PersistentDataCenter>();
    center->SetHolders(std::move(h));
    root->SetActive(true);
    _runtime->Tick();
    Engine::FileWriter::Shared().WaitIdle();
  }
  ~Records() {
    _runtime.reset();
    std::filesystem::remove_all(_data);
    Engine::Log::SetStderrEnabled(true);
  }
  Engine::Runtime& Runtime() { return *_runtime; }

  Engine::Ref<Halfday::AudioSettingData> Audio;
  std::vector<Engine::Ref<Halfday::PersistentDataHolderBase>> All;

 private:
  template <typename H>
  static Engine::Ref<H> Add(const Engine::Ref<Engine::GameObject>& root, const char* name, const char* file = nullptr) {
    auto holder = Engine::GameObject::Create(name, root)->AddComponent<H>();
    if (file) {
      holder->DirectoryPath = "Gameplay";
      holder->Filename = file;
    }
    return holder;
  }
  std::filesystem::path _data;
  std::unique_ptr<Engine::Runtime> _runtime;
};

void BM_FrameWithoutChange(benchmark::State& state) {
  Records records;
  for (auto _ : state) records.Runtime().Tick();
}
BENCHMARK(BM_FrameWithoutChange)->Unit(benchmark::kMicrosecond);

void BM_FrameChangingAVolume(benchmark::State& state) {
  Records records;
  int i = 0;
  for (auto _ : state) {
    records.Audio->Data->Master = static_cast<float>(++i % 100) / 100.0f;
    records.Runtime().Tick();
  }
  Engine::FileWriter::Shared().WaitIdle();
}
BENCHMARK(BM_FrameChangingAVolume)->Unit(benchmark::kMicrosecond);

void BM_SaveEightRecords(benchmark::State& state) {
  Records records;
  for (auto _ : state)
    for (auto& holder : records.All) holder->SaveData();
  Engine::FileWriter::Shared().WaitIdle();
}
BENCHMARK(BM_SaveEightRecords)->Unit(benchmark::kMicrosecond);

}  // namespace
