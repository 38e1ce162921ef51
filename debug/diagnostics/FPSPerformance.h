#pragma once
// The frame-rate and memory panel: every 0.2 s one frame time goes into a ring of 50, and the
// texts show the rate over the ring, the memory counters and the renderer's last frame counts.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"

#include <array>
#include <cstdint>
#include <optional>

namespace Halfday {

// The four counters the panel shows, read once per refresh while it is enabled.
struct PerformanceCounters {
  std::uint64_t SystemMemoryBytes = 0;
  std::uint64_t HeapBytes = 0;
  Engine::RenderCounts Render;
  static PerformanceCounters Read();
};

class FPSPerformance : public Engine::Component {
  HALFDAY_COMPONENT(FPSPerformance, "Halfday::FPSPerformance")

 public:
  static constexpr int RingSize = 50;
  static constexpr float RefreshInterval = 0.2f;

  static void DescribeFields(Engine::FieldList<FPSPerformance>& f);
  // RingSize over the ring's sum, halves to even; 0 while the sum is not above 0 (a frozen
  // clock) and at most INT_MAX.
  static int FrameRate(const std::array<float, RingSize>& ring);

  float updateTimer = RefreshInterval;
  int lastFrameIndex = 0;
  Engine::Ref<Engine::Text> _fpsTxt, _gcMemoryRecorderTxt, _memoryRecorderTxt, _drawCallCountRecorderTxt,
      _setPassCallRecorderTxt;

  const std::array<float, RingSize>& FrameDeltaTimes() const { return frameDeltaTimeArray; }
  // The counters of the last refresh; nothing while disabled.
  const std::optional<PerformanceCounters>& Counters() const { return _counters; }

 protected:
  void Wake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Refresh(float frameTime);

  std::array<float, RingSize> frameDeltaTimeArray{};
  std::optional<PerformanceCounters> _counters;
};

}  // namespace Halfday
