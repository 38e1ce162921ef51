/*
 * Feeds a small text panel with the frame rate, memory use and render counts. Update runs
 * updateTimer down, and when it is used up Refresh stores that frame's time in the ring, reads new
 * counters and rewrites the texts. Only the frame that triggers a refresh is sampled; the frames
 * between are not averaged in.
 */
#include "debug/diagnostics/FPSPerformance.h"

#include "engine/kernel/ProcessMemory.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/UISystem.h"

#include <cmath>
#include <limits>
#include <numeric>

#include <fmt/format.h>

namespace Halfday {

namespace {
// The divisions by this are on integers and drop the fraction: 2,621,440 bytes, or 2.5 MB, show as
// 2 MB.
constexpr std::uint64_t kBytesPerMb = 1048576;

// A text that is unassigned or destroyed is skipped, so a panel may use just some of the fields.
void Show(const Engine::Ref<Engine::Text>& text, std::string value) {
  if (Engine::Alive(text)) text->SetText(std::move(value));
}
}  // namespace

PerformanceCounters PerformanceCounters::Read() {
  PerformanceCounters counters;
  counters.SystemMemoryBytes = Engine::ProcessMemory::ResidentBytes();
  counters.HeapBytes = Engine::ProcessMemory::AllocatedBytes();
  // Without a UI system or renderer, Render keeps its default counts.
  if (Engine::UISystem* ui = Engine::UISystem::Current(); ui && ui->GetRenderer())
    counters.Render = ui->GetRenderer()->Counts();
  return counters;
}

void FPSPerformance::DescribeFields(Engine::FieldList<FPSPerformance>& f) {
  f.Add("updateTimer", &FPSPerformance::updateTimer);
  f.Add("_fpsTxt", &FPSPerformance::_fpsTxt);
  f.Add("_gcMemoryRecorderTxt", &FPSPerformance::_gcMemoryRecorderTxt);
  f.Add("_memoryRecorderTxt", &FPSPerformance::_memoryRecorderTxt);
  f.Add("_drawCallCountRecorderTxt", &FPSPerformance::_drawCallCountRecorderTxt);
  f.Add("_setPassCallRecorderTxt", &FPSPerformance::_setPassCallRecorderTxt);
}

int FPSPerformance::FrameRate(const std::array<float, RingSize>& ring) {
  // A full ring of 0.02 s frames sums to about 1, which gives a rate of 50.
  float sum = std::accumulate(ring.begin(), ring.end(), 0.0f);
  // Written as a negation so that a NaN sum also returns 0.
  if (!(sum > 0)) return 0;
  // The default rounding mode takes halves to the even neighbour.
  double rate = std::nearbyint(static_cast<double>(static_cast<float>(RingSize) / sum));
  // A tiny sum gives a rate no int can hold, and casting that would be undefined, so the limit is
  // applied first.
  if (!(rate < static_cast<double>(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
  return static_cast<int>(rate);
}

void FPSPerformance::Wake() { frameDeltaTimeArray.fill(0); }

// Zeroed counters make Counters() hold a value from enabling on, before the first refresh.
void FPSPerformance::OnEnable() { _counters = PerformanceCounters{}; }

void FPSPerformance::OnDisable() { _counters.reset(); }

void FPSPerformance::Update() {
  float dt = static_cast<float>(Engine::Runtime::Current().Time().DeltaTime);
  updateTimer -= dt;
  if (updateTimer > 0) return;
  // The overshoot is dropped: with 0.06 s frames the timer passes zero on the fourth, so refreshes
  // come 0.24 s apart.
  updateTimer = RefreshInterval;
  Refresh(dt);
}

void FPSPerformance::Refresh(float frameTime) {
  frameDeltaTimeArray[static_cast<std::size_t>(lastFrameIndex)] = frameTime;
  // Wraps from 49 to 0, so the next refresh overwrites the oldest sample.
  lastFrameIndex = (lastFrameIndex + 1) % RingSize;
  _counters = PerformanceCounters::Read();
  Show(_fpsTxt, fmt::format("FPS{}", FrameRate(frameDeltaTimeArray)));
  Show(_gcMemoryRecorderTxt, fmt::format("GC Memory: {} MB", _counters->HeapBytes / kBytesPerMb));
  Show(_memoryRecorderTxt, fmt::format("System Memory: {} MB", _counters->SystemMemoryBytes / kBytesPerMb));
  Show(_drawCallCountRecorderTxt, fmt::format("Draw Calls : {}", _counters->Render.DrawCalls));
  Show(_setPassCallRecorderTxt, fmt::format("SetPass Calls : {}", _counters->Render.SetPassCalls));
}

}  // namespace Halfday
