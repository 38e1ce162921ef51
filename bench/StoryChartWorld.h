#pragma once
// The kit's 1,000-node, 2,000-connection chart on the null renderer, built and settled.
#include "tests/flowchart/graph/StoryGraphFixture.h"

#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"

namespace BenchSupport {

struct ChartWorld {
  Engine::Runtime runtime;
  Engine::NullRenderer renderer{1080, 2400};
  Engine::UISystem ui{runtime, &renderer};
  GraphTest::StoryGraph chart;
  ChartWorld() {
    renderer.SetRecording(false);
    chart.Build();
    runtime.TickFrames(3);
  }
};

}  // namespace BenchSupport
