// A headless play-script run of the shipped start-up on the virtual clock, as `halfday
// --headless --script` plays it: "wall_per_virtual" is the run's wall time over its virtual
// time, "longest_tick_ms" its slowest frame (settling included), "peak_rss_MB" the process's
// peak resident memory, "ticks_over_budget" the frames over 16.7 ms, "costliest_tick_cpu_ms" the
// main thread's CPU time in its costliest frame (which a loaded machine does not stretch). The
// label names the slowest frame: its number, virtual time, the script line it played and its
// costliest stages; then the costliest frame's number.
// The reference runs the same number of empty frames.
// Targets: wall time under a fifth of the virtual time, no tick over 16.7 ms, under 250 MB.
#include "bench/ThreadCpuTime.h"
#include "app/GameStartup.h"
#include "app/script/ScriptRunner.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/ProcessId.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <numeric>

namespace {

using BenchSupport::ThreadCpuMilliseconds;

const char* kScript =
    "wait event OnloadCoreSceneComplete within 5\n"
    "wait 20\n";

constexpr double kBudgetMs = 16.7;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

Engine::RuntimeOptions Options() {
  Engine::RuntimeOptions options;
  options.Application.AssetsDir = HALFDAY_BENCH_ASSETS_DIR;
  options.Application.DataDir =
      std::filesystem::temp_directory_path() / ("halfday-e2e-bench-" + std::to_string(TestSupport::ThisProcessId()));
  return options;
}

// A frame's stages, each ending at the last hook of its point (the runner's settles fall into
// "input" and "first frames"); the last one runs from the render hook to the frame's end.
struct Stage {
  Engine::FrameHook Hook;
  const char* Name;
};
constexpr std::array<Stage, 7> kStages{{{Engine::FrameHook::InputPoll, "input"},
                                        {Engine::FrameHook::Early, "early"},
                                        {Engine::FrameHook::UpdateReactive, "first frames"},
                                        {Engine::FrameHook::UpdateTweens, "update"},
                                        {Engine::FrameHook::PostLateLayout, "late and layout"},
                                        {Engine::FrameHook::PostLateMesh, "mesh"},
                                        {Engine::FrameHook::Render, "render"}}};
constexpr std::size_t kStageCount = kStages.size() + 1;
constexpr const char* kLastStageName = "end of frame";

struct FrameTiming {
  std::int64_t Number = 0;
  double VirtualTime = 0;
  double Ms = 0;
  std::array<double, kStageCount> StageMs{};
  std::string Step;  // the script line being played
};

// The main thread's CPU time in its costliest frame: the longest tick less the waits for other
// threads and for the machine's other work.
struct FrameCost {
  std::int64_t Number = 0;
  double CpuMs = 0;
};

// Times each frame of the backend it drives, stage by stage, keeping the slowest.
class TimedBackend final : public Engine::Backend {
 public:
  TimedBackend(Engine::Runtime& runtime, Engine::HeadlessBackend& inner, const Halfday::Script::EventLog& log)
      : Backend(runtime), _inner(inner), _log(log) {
    for (std::size_t i = 0; i < kStages.size(); ++i)
      _hooks[i] = runtime.AddHook(kStages[i].Hook, [this, i] { _marks[i + 1] = Clock::now(); });
  }
  ~TimedBackend() override {
    for (int hook : _hooks) _runtime.RemoveHook(hook);
  }

  bool Open(std::string&) override { return _inner.IsOpen(); }
  bool IsOpen() const override { return _inner.IsOpen(); }
  void Frame() override {
    _marks.fill({});
    const double cpuStart = ThreadCpuMilliseconds();
    _marks[0] = Clock::now();
    _inner.Frame();
    const auto end = Clock::now();
    const double cpu = ThreadCpuMilliseconds() - cpuStart;
    if (cpu > _costliest.CpuMs) _costliest = {_runtime.Time().FrameCount, cpu};
    const double ms = Milliseconds(_marks[0], end);
    if (ms > kBudgetMs) ++_overBudget;
    if (ms <= _longest.Ms) return;
    _longest.Number = _runtime.Time().FrameCount;
    _longest.VirtualTime = _runtime.Time().UnscaledTime;
    _longest.Ms = ms;
    // A stage whose hook did not run (a quit mid-frame) counts in the next one that did.
    auto from = _marks[0];
    for (std::size_t i = 0; i < kStageCount; ++i) {
      const auto to = i + 1 < kStageCount ? _marks[i + 1] : end;
      if (to == Clock::time_point{}) {
        _longest.StageMs[i] = 0;
        continue;
      }
      _longest.StageMs[i] = Milliseconds(from, to);
      from = to;
    }
    _longest.Step.clear();
    const auto& entries = _log.Entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (it->Kind == Halfday::Script::EntryKind::Step) {
        _longest.Step = it->Detail;
        break;
      }
  }

  const FrameTiming& Longest() const { return _longest; }
  const FrameCost& Costliest() const { return _costliest; }
  int OverBudget() const { return _overBudget; }

 private:
  Engine::HeadlessBackend& _inner;
  const Halfday::Script::EventLog& _log;
  std::array<int, kStages.size()> _hooks{};
  std::array<Clock::time_point, kStageCount> _marks{};
  FrameTiming _longest;
  FrameCost _costliest;
  int _overBudget = 0;
};

// "frame 412 at 6.870 s, line 2 "wait 20": 23.4 ms (update 18.0, late and layout 3.1, ...)"
std::string Describe(const FrameTiming& frame) {
  std::array<std::size_t, kStageCount> order;
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](auto a, auto b) { return frame.StageMs[a] > frame.StageMs[b]; });
  std::string stages;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t at = order[i];
    stages += fmt::format("{}{} {:.1f}", i ? ", " : "", at < kStages.size() ? kStages[at].Name : kLastStageName,
                          frame.StageMs[at]);
  }
  return fmt::format("longest: frame {} at {:.3f} s, line {}: {:.1f} ms ({})", frame.Number, frame.VirtualTime,
                     frame.Step.empty() ? "-" : "\"" + frame.Step + "\"", frame.Ms, stages);
}

std::int64_t g_frames = 0;  // frames the last run took, for the reference

void BM_HeadlessScriptRun(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  double wall = 0, virtualTime = 0;
  FrameTiming longest;
  FrameCost costliest;
  int overBudget = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(Options().Application.DataDir);
    Engine::Runtime runtime(Options());
    Engine::HeadlessBackend backend(runtime);
    std::string error;
    auto script = Halfday::Script::ReadPlayScript(kScript, "bench.script", error);
    if (!backend.Open(error) || !script) {
      state.SkipWithError(error.c_str());
      break;
    }
    Halfday::Script::EventLog log(runtime);
    Halfday::Script::ScriptRunner runner(runtime, backend.Input(), backend.UI(), std::move(*script), log);
    Halfday::GameStartup game;
    if (!game.LoadScene("Starter")) {
      state.SkipWithError("the start-up scene could not be loaded");
      break;
    }
    const auto start = Clock::now();
    {
      TimedBackend timed(runtime, backend, log);
      g_frames = timed.Run(100000);
      if (timed.Longest().Ms > longest.Ms) longest = timed.Longest();
      if (timed.Costliest().CpuMs > costliest.CpuMs) costliest = timed.Costliest();
      overBudget = std::max(overBudget, timed.OverBudget());
    }
    wall = std::chrono::duration<double>(Clock::now() - start).count();
    virtualTime = runtime.Time().UnscaledTime;
    runner.OnRunEnded();
    if (runner.Failed()) {
      state.SkipWithError(runner.Error().c_str());
      break;
    }
    runtime.Shutdown();
  }
  state.counters["wall_per_virtual"] = virtualTime > 0 ? wall / virtualTime : 0;
  state.counters["longest_tick_ms"] = longest.Ms;
  state.counters["ticks_over_budget"] = overBudget;
  state.counters["costliest_tick_cpu_ms"] = costliest.CpuMs;
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
  state.SetLabel(Describe(longest) + fmt::format("; costliest in CPU: frame {}", costliest.Number));
  std::filesystem::remove_all(Options().Application.DataDir);
}
BENCHMARK(BM_HeadlessScriptRun)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReferenceEmptyFrames(benchmark::State& state) {
  for (auto _ : state) {
    Engine::Runtime runtime;
    Engine::HeadlessBackend backend(runtime);
    std::string error;
    backend.Open(error);
    backend.Run(std::max<std::int64_t>(g_frames, 1));
  }
}
BENCHMARK(BM_ReferenceEmptyFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
