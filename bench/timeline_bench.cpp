// The cost of one timeline pass: 50 tracks of 10 clips each (overlapping, so blending), with a
// mixer per track that reads every input's weight. Target: under 0.2 ms per frame. The
// reference is the same frame loop without a director, so the difference is the timeline's.
#include "engine/kernel/Runtime.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/timeline/TrackType.h"

#include <benchmark/benchmark.h>

namespace {

float g_sink = 0;

class SumClip : public Engine::ClipAsset {
 public:
  nlohmann::json ToJson() const override { return nlohmann::json::object(); }
  std::unique_ptr<Engine::ClipBehaviour> CreateBehaviour(Engine::TimelineDirector&,
                                                         const Engine::TimelineClip&) const override {
    return std::make_unique<Engine::ClipBehaviour>();
  }
};

class SumMixer : public Engine::TrackMixer {
 public:
  void ProcessFrame(const Engine::MixerFrame& frame) override {
    for (const auto& input : frame.Inputs) g_sink += input.Weight;
  }
};

Engine::TrackTypeRegistry& Registry() {
  static Engine::TrackTypeRegistry registry = [] {
    Engine::TrackTypeRegistry r;
    Engine::TrackType type;
    type.Kind = "Sum";
    type.ReadClip = [](const Engine::Json::Cursor&) { return std::make_shared<SumClip>(); };
    type.NewClip = [] { return std::make_shared<SumClip>(); };
    type.CreateMixer = [](Engine::TimelineDirector&, const Engine::TimelineTrack&) {
      return std::make_unique<SumMixer>();
    };
    r.Register(type);
    return r;
  }();
  return registry;
}

std::shared_ptr<Engine::TimelineAsset> MakeTimeline(int tracks, int clipsPerTrack) {
  auto asset = std::make_shared<Engine::TimelineAsset>("bench", &Registry());
  for (int t = 0; t < tracks; ++t) {
    asset->AddTrack("Sum", "Track " + std::to_string(t));
    for (int c = 0; c < clipsPerTrack; ++c) asset->AddClip(std::size_t(t), c * 5.0 + t * 0.01, 6.0);
  }
  return asset;
}

void BM_ReferenceFrame(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Engine::Runtime runtime;
  Engine::GameObject::Create("Director");
  for (auto _ : state) runtime.Tick(1.0 / 600);
}
BENCHMARK(BM_ReferenceFrame)->Unit(benchmark::kMicrosecond);

void BM_PlaybackFrame(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Engine::Runtime runtime;
  auto director = Engine::GameObject::Create("Director")->AddComponent<Engine::TimelineDirector>();
  director->SetUpdateMode(Engine::DirectorUpdateMode::GameTime);
  director->SetAsset(MakeTimeline(50, 10));
  director->Play();
  // Held at the end once the 51 s have passed: every frame still runs a whole pass.
  for (auto _ : state) runtime.Tick(1.0 / 600);
  state.SetLabel("50 tracks, 500 clips");
  benchmark::DoNotOptimize(g_sink);
}
BENCHMARK(BM_PlaybackFrame)->Unit(benchmark::kMicrosecond);

void BM_EvaluateAtMovingTimes(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Engine::Runtime runtime;
  auto director = Engine::GameObject::Create("Director")->AddComponent<Engine::TimelineDirector>();
  director->SetUpdateMode(Engine::DirectorUpdateMode::Manual);
  director->SetAsset(MakeTimeline(50, 10));
  double t = 0;
  for (auto _ : state) {
    t = t >= 50 ? 0 : t + 0.1;
    director->SetTime(t);
    director->Evaluate();
  }
  state.SetLabel("50 tracks, 500 clips");
  benchmark::DoNotOptimize(g_sink);
}
BENCHMARK(BM_EvaluateAtMovingTimes)->Unit(benchmark::kMicrosecond);

}  // namespace
