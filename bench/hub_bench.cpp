// One publication on the event hub to 100 subscribers (target: under 5 µs), beside the same
// 100 handlers called straight from a vector, the floor any subject has to pay.
#include "core/events/GamePlayEvents.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

constexpr int kSubscribers = 100;

void BM_HubPublishTo100Subscribers(benchmark::State& state) {
  Engine::DisposableList subscriptions;
  float sum = 0;
  for (int i = 0; i < kSubscribers; ++i)
    subscriptions.Add(Halfday::GamePlayEvents::OnLoadSceneProgress().Subscribe([&sum](float p) { sum += p; }));
  for (auto _ : state) {
    Halfday::GamePlayEvents::OnLoadSceneProgress().OnNext(0.5f);
    benchmark::DoNotOptimize(sum);
  }
  state.SetLabel("100 subscribers");
}
BENCHMARK(BM_HubPublishTo100Subscribers)->Unit(benchmark::kNanosecond);

void BM_Reference100DirectCalls(benchmark::State& state) {
  float sum = 0;
  std::vector<std::function<void(const float&)>> handlers;
  for (int i = 0; i < kSubscribers; ++i) handlers.emplace_back([&sum](const float& p) { sum += p; });
  for (auto _ : state) {
    for (auto& h : handlers) h(0.5f);
    benchmark::DoNotOptimize(sum);
  }
  state.SetLabel("reference: 100 std::function calls");
}
BENCHMARK(BM_Reference100DirectCalls)->Unit(benchmark::kNanosecond);

}  // namespace
