#pragma once
// The play-through panel of tests/fixtures/flowchart (its node tables, slot tables, column and
// node templates) on the virtual clock with a null renderer and the real records: a journey is
// written into the gameplay record, the panel is made from its template and shown.
#include "app/GameStartup.h"
#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "flowchart/graph/Connection.h"
#include "flowchart/graph/CustomScrollRect.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXLineRenderer.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"
#include "flowchart/nodes/TimelineNodeController.h"
#include "flowchart/tables/TimelineSaveSlot.h"
#include "flowchart/timeline/TimelineInstance.h"
#include "flowchart/timeline/TimelineNodeCharacterEvent.h"

#include "engine/kernel/SceneData.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include "tests/story/state/StoryFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace ChartTest {

using namespace Halfday;
using Engine::Alive;
using Engine::Ref;

inline std::filesystem::path FixtureAssets() {
  return std::filesystem::path(std::getenv("HALFDAY_TEST_FIXTURES")) / "flowchart" / "assets";
}

// The fixture journey: two checkpoints, a scene that may follow but was not played
// (Teyra_Prologue_S3) and a record whose scenes were neither played nor reachable.
inline const char* kJourney =
    "Checkpoint_Start|Teyra_Prologue_S1|Teyra_Prologue_S2|Checkpoint_Day2|Teyra_Event1_S1|Teyra_Event1_S2";

class ChartFixture : public TestSupport::StoryTest {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  void SetUp() override {
    StoryTest::SetUp();
    RegisterGameComponentTypes();
    run = std::make_unique<TestSupport::StoryRun>(_data, std::vector<std::string>{"0", "1", "3"}, Assets());
    ui = std::make_unique<Engine::UISystem>(run->Runtime(), &renderer);
    GameManager::Instance()->CurrentScene = SceneEnum::MainMenu;
    subscriptions.Add(GamePlayEvents::OnTimelineLoadComplete().Subscribe([this](Engine::Unit) { ++loadsComplete; }));
    subscriptions.Add(GamePlayEvents::OnToMainMenu().Subscribe([this](Engine::Unit) { ++toMenu; }));
    subscriptions.Add(GamePlayEvents::OnCloseGameTimeline().Subscribe([this](Engine::Unit) { ++closes; }));
  }
  void TearDown() override {
    subscriptions.Clear();
    run->Runtime().Shutdown();
    ui.reset();
    run.reset();
    StoryTest::TearDown();
  }

  virtual std::filesystem::path Assets() const { return FixtureAssets(); }

  void SetJourney(const std::string& journey) { run->Gameplay->Data->CurrentTimeline = journey; }

  Ref<TimelineInstance> MakePanel(const std::string& templateName = "FixturePanel") {
    auto original = Engine::LoadTemplate(templateName);
    EXPECT_TRUE(original) << templateName;
    if (!original) return nullptr;
    auto object = Engine::Instantiate(original);
    return object->GetComponent<TimelineInstance>();
  }
  // The panel shown and its build run to its end.
  Ref<TimelineInstance> OpenChart(const std::string& journey, const std::string& templateName = "FixturePanel") {
    SetJourney(journey);
    auto panel = MakePanel(templateName);
    panel->Show();
    Run(2);
    return panel;
  }

  void Run(double seconds) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) run->Runtime().Tick(kFrame);
  }

  // The nodes under the panel, by name, in the order of the content root's children.
  static std::vector<std::string> ShownNodes(const TimelineInstance& panel) {
    std::vector<std::string> names;
    for (auto& child : panel.contentRootTransform->Owner().Children())
      if (child->GetComponent<Graph::Node>() && Alive(child)) names.push_back(child->Name());
    return names;
  }
  // Every live node anywhere below the panel.
  static int NodesBelow(const Engine::GameObject& object) {
    int n = object.GetComponent<Graph::Node>() ? 1 : 0;
    for (auto& child : object.Children())
      if (Alive(child)) n += NodesBelow(*child);
    return n;
  }
  static std::vector<std::string> ConnectionIds() {
    std::vector<std::string> ids;
    for (auto& c : Graph::PLXSystemManager::Connections()) ids.push_back(c->ID());
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  static float FaderAlpha(const TimelineInstance& panel) { return panel._imgFader->GetColor().a; }
  int Count(Engine::LogLevel level, const std::string& part) const {
    int n = 0;
    for (const auto& line : _log.Lines())
      if (line.level == level && line.text.find(part) != std::string::npos) ++n;
    return n;
  }

  std::unique_ptr<TestSupport::StoryRun> run;
  Engine::NullRenderer renderer{1080, 1920};
  std::unique_ptr<Engine::UISystem> ui;
  Engine::DisposableList subscriptions;
  int loadsComplete = 0;
  int toMenu = 0;
  int closes = 0;
};

}  // namespace ChartTest
