/*
 * Boots a whole game for one test and lets the test drive it frame by frame. The constructor
 * brings up the run, the UI system, the content and the pools, and the destructor takes them down
 * in a fixed order. A test normally sets mode, flags and slot history first and then calls Node,
 * since the clone's first frame runs on a later Tick and can see those settings. What a node puts
 * on screen is then looked up with Shown, which searches the pool manager's UI root and not the
 * canvas.
 */
#pragma once
// A flowchart node as the flowcharts make it: the shipped node templates cloned under a canvas,
// the real gameplay records (slot history, both watched lists), the "UI" loader data pooled
// (base popup, watched mark), an event system, on the virtual clock.
#include "app/GameStartup.h"
#include "content/fragments/UILoaderFragment.h"
#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "core/pools/AssetToPoolManager.h"
#include "core/pools/ObjectPoolManager.h"
#include "debug/flags/DebugManager.h"
#include "engine/kernel/SceneData.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"
#include "flowchart/nodes/TimelineNodeController.h"
#include "tests/story/state/StoryFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace NodeTests {

class NodeScene {
 public:
  // Must be built while a test is running, because gtest's current_test_info() is null outside
  // one. The test's name picks the data folder.
  explicit NodeScene(bool poolUi = true)
      : _data(TestSupport::StoryDataFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())),
        _run(Fresh(_data), {"0", "1", "2", "3", "7", "11"}, HALFDAY_TEST_ASSETS_DIR, true) {
    _ui = std::make_unique<Engine::UISystem>(_run.Runtime(), &_renderer);
    _game = std::make_unique<Halfday::GameStartup>();
    auto init = _game->Content().Initialize();
    Run(init);
    Halfday::AssetToPoolManager::Instance();
    Pools = Halfday::ObjectPoolManager::Instance();
    if (poolUi) {
      auto fragment = std::make_shared<Halfday::UILoaderFragment>();
      auto start = fragment->Start();
      // The fixture's own reference goes before the load is pumped, so the start has to finish
      // without the test keeping the fragment alive.
      fragment.reset();
      Run(start);
    }
    Events = Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
    Canvas = Engine::GameObject::Create("Chart");
    Engine::RectTransform::Ensure(*Canvas);
    Canvas->AddComponent<Engine::Canvas>();
  }
  // Templates and pools are let go while the runtime still stands; the start-up wiring and the UI
  // system go after its shutdown but before _run is destroyed with the members. The writer has to
  // be idle before the folder is removed, or a late save could meet a missing folder or leave
  // files behind.
  ~NodeScene() {
    _templates.clear();
    Pools.reset();
    _run.Runtime().Shutdown();
    _game.reset();
    _ui.reset();
    Engine::FileWriter::Shared().WaitIdle();
    std::filesystem::remove_all(_data);
  }
  NodeScene(const NodeScene&) = delete;
  NodeScene& operator=(const NodeScene&) = delete;

  void Tick(double dt = 1.0 / 60) { _run.Runtime().Tick(dt); }
  // Gives the operation at most 100 frames of 0.02 s, that is 2 s of virtual time. The failed
  // assertion returns from this function alone, so a caller such as the constructor carries on
  // after a time-out.
  template <typename T>
  void Run(const T& pending) {
    for (int i = 0; i < 100 && !pending.IsDone(); ++i) Tick(0.02);
    ASSERT_TRUE(pending.IsDone());
  }

  void SetMode(Halfday::TimelineMode mode) { Halfday::GameManager::Instance()->TimelineMode = mode; }
  void SetFlags(bool showAll, bool canPlayPrevious) {
    auto debug = Halfday::DebugManager::Instance();
    debug->ShowAllVideoInTimeline.SetValue(showAll);
    debug->EnableCanPlayPreviousScenes = canPlayPrevious;
  }
  void SetSlotHistory(const std::string& history) { _run.Gameplay->Data->TimelineSaveSlot = history; }
  TestSupport::StoryRun& Records() { return _run; }

  // A clone of the node (or checkpoint node) template named after the scene; its first frame
  // has not run yet.
  Engine::Ref<Halfday::TimelineNodeController> Node(const std::string& name, bool checkpointTemplate = false) {
    // A missing template fails the test without stopping it, since ASSERT cannot be used in a
    // function that returns a value; the caller then gets null.
    auto templ = Engine::LoadTemplate(checkpointTemplate ? "TimelineCheckpointNode" : "TimelineNode");
    EXPECT_TRUE(templ);
    if (!templ) return nullptr;
    _templates.push_back(templ);
    auto node = Engine::Instantiate(templ, Canvas);
    node->SetName(name);
    return node->GetComponent<Halfday::TimelineNodeController>();
  }

  static void Press(const Engine::Ref<Engine::Button>& button) {
    Engine::BaseEventData data;
    button->OnSubmit(data);
  }

  // The first object of that name below the UI root that is live and active.
  Engine::Ref<Engine::GameObject> Shown(const std::string& name) const {
    // Depth first, parent before children, so an earlier sibling's whole subtree is searched
    // before the next sibling. A std::function is used because the lambda calls itself. Null means
    // nothing matched.
    std::function<Engine::Ref<Engine::GameObject>(const Engine::Ref<Engine::GameObject>&)> find =
        [&](const Engine::Ref<Engine::GameObject>& o) -> Engine::Ref<Engine::GameObject> {
      if (o->Name() == name && o->ActiveInHierarchy() && !o->IsDestroyed()) return o;
      for (const auto& child : o->Children())
        if (auto found = find(child)) return found;
      return nullptr;
    };
    return find(Pools->Root(Halfday::RootName::UI));
  }

  Engine::Ref<Halfday::ObjectPoolManager> Pools;
  Engine::Ref<Engine::EventSystem> Events;
  Engine::Ref<Engine::GameObject> Canvas;

 private:
  // Returns its argument so that it can run inside the initializer list, emptying the folder
  // before StoryRun receives it.
  static const std::filesystem::path& Fresh(const std::filesystem::path& data) {
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    return data;
  }
  // Declaration order counts: _run is initialized from _data, so _data has to stay above it.
  std::filesystem::path _data;
  TestSupport::StoryRun _run;
  Engine::NullRenderer _renderer;
  std::unique_ptr<Engine::UISystem> _ui;
  std::unique_ptr<Halfday::GameStartup> _game;
  std::vector<Engine::Ref<Engine::GameObject>> _templates;
};

}  // namespace NodeTests
