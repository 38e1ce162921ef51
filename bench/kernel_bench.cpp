// The cost of one frame of the kernel: updating components and pending delays.
#include "engine/kernel/Await.h"
#include "engine/kernel/Runtime.h"

#include <benchmark/benchmark.h>

namespace {

// Fills a runtime with a given number of updating components or waiting tasks, then times single
// ticks over them.
class Spinner : public Engine::Component {
 public:
  float angle = 0;

 protected:
  void Update() override { angle += 1.0f; }
};

void BM_FrameWithUpdatingComponents(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Engine::Runtime runtime;
  for (int i = 0; i < state.range(0); ++i) Engine::GameObject::Create("o")->AddComponent<Spinner>();
  // An untimed first tick keeps the work of the objects' first frame out of the measurement.
  runtime.Tick();
  for (auto _ : state) runtime.Tick();
  state.SetLabel(std::to_string(state.range(0)) + " components");
}
BENCHMARK(BM_FrameWithUpdatingComponents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The delay is far longer than the run, so none ends and each timed tick finds the same number
// pending.
Engine::Task<void> WaitLong() { co_await Engine::Delay(1e9); }

void BM_FrameWithPendingDelays(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Engine::Runtime runtime;
  for (int i = 0; i < state.range(0); ++i) WaitLong().Forget();
  runtime.Tick();
  for (auto _ : state) runtime.Tick();
  state.SetLabel(std::to_string(state.range(0)) + " delays");
}
BENCHMARK(BM_FrameWithPendingDelays)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
