// The story flow's per-frame costs. A dialog-control track frame of 20 clips: target under 5 µs.
// The reference is the same director pass over a track of 20 clips whose mixer does nothing, so
// the difference is the dialog-control mixer's (the binding look-up, the ids, the calls).
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/timeline/TimelineDirector.h"
#include "story/tracks/DialogControlTarget.h"
#include "story/tracks/DialogControlTrack.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Halfday;

int g_calls = 0;

class CountingDialog : public Engine::Component, public DialogControlTarget {
  HALFDAY_COMPONENT(CountingDialog, "Bench.CountingDialog")
 public:
  void OpenDialogue() override { ++g_calls; }
  void CloseDialogue() override { ++g_calls; }
  void EndDialogue() override { ++g_calls; }
  void SendMessage() override { ++g_calls; }
  void GameEnd(const std::string&) override { ++g_calls; }
  void GameOver(const std::string&) override { ++g_calls; }
};

class PlainClip : public Engine::ClipAsset {
 public:
  nlohmann::json ToJson() const override { return nlohmann::json::object(); }
  std::unique_ptr<Engine::ClipBehaviour> CreateBehaviour(Engine::TimelineDirector&,
                                                         const Engine::TimelineClip&) const override {
    return std::make_unique<Engine::ClipBehaviour>();
  }
};

Engine::TrackTypeRegistry& Registry() {
  static Engine::TrackTypeRegistry registry = [] {
    Engine::TrackTypeRegistry r;
    r.Register(DialogControlTrackType());
    Engine::TrackType plain;
    plain.Kind = "Plain";
    plain.ReadClip = [](const Engine::Json::Cursor&) { return std::make_shared<PlainClip>(); };
    plain.NewClip = [] { return std::make_shared<PlainClip>(); };
    plain.CreateMixer = [](Engine::TimelineDirector&, const Engine::TimelineTrack&) {
      return std::make_unique<Engine::TrackMixer>();
    };
    r.Register(plain);
    return r;
  }();
  return registry;
}

// 20 clips of 0.5 s end to end, cycling through the kinds that do not end the scene.
std::shared_ptr<Engine::TimelineAsset> MakeTimeline(const std::string& kind) {
  auto asset = std::make_shared<Engine::TimelineAsset>("bench", &Registry());
  asset->AddTrack(kind, "Dialog");
  const DialogueType types[] = {DialogueType::Continue, DialogueType::SendMessage, DialogueType::GameEnd,
                                DialogueType::GameOver};
  for (int c = 0; c < 20; ++c) {
    std::shared_ptr<Engine::ClipAsset> data;
    if (kind == DialogControlAsset::Kind) {
      auto dialog = std::make_shared<DialogControlAsset>();
      dialog->Data = {types[c % 4], "stxt_bench"};
      data = dialog;
    }
    asset->AddClip(0, c * 0.5, 0.5, data);
  }
  return asset;
}

void RunTrackFrames(benchmark::State& state, const std::string& kind) {
  Engine::Log::SetStderrEnabled(false);
  Engine::Runtime runtime;
  auto director = Engine::GameObject::Create("Director")->AddComponent<Engine::TimelineDirector>();
  auto dialog = Engine::GameObject::Create("GameDialog")->AddComponent<CountingDialog>();
  director->SetUpdateMode(Engine::DirectorUpdateMode::Manual);
  director->SetAsset(MakeTimeline(kind));
  director->SetBinding("Dialog", dialog);
  double t = 0;
  for (auto _ : state) {
    // A clip entered or left every tenth frame.
    t = t >= 10 ? 0 : t + 0.05;
    director->SetTime(t);
    director->Evaluate();
  }
  state.SetLabel("20 clips");
  benchmark::DoNotOptimize(g_calls);
}

void BM_ReferenceTrackFrame(benchmark::State& state) { RunTrackFrames(state, "Plain"); }
BENCHMARK(BM_ReferenceTrackFrame)->Unit(benchmark::kMicrosecond);

void BM_DialogControlTrackFrame(benchmark::State& state) {
  RunTrackFrames(state, std::string(DialogControlAsset::Kind));
}
BENCHMARK(BM_DialogControlTrackFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
