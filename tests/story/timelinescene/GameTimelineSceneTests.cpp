// The flowchart scene's controller on the virtual clock with the real records: the view made
// once and shown, the checkpoint's way into play a second later (ended by a disable), and the
// way back to the menu.
#include "app/GameStartup.h"
#include "content/loader/AssetLoaderHandle.h"
#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "core/preload/PreloadScene.h"
#include "core/preload/PreloadSceneGamePlay.h"
#include "core/preload/PreloadSceneMainMenu.h"
#include "flowchart/timeline/TimelineInstance.h"
#include "story/timelinescene/GameTimelineScene.h"

#include "engine/content/BuiltinResources.h"
#include "engine/content/ContentSystem.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"

#include "tests/story/state/StoryFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace Halfday;
using Engine::Alive;
using Engine::Ref;

// Fixture that stands up the run, the UI and the content system in the order they depend on each
// other, and takes them down again in TearDown. It records every scene change in scenes and starts
// each test on slot 0 with a finished game, the state the checkpoint test measures its changes
// against.
class FlowchartScene : public TestSupport::StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    RegisterGameComponentTypes();
    // HALFDAY_TEST_FIXTURES must be set, since the path is built straight from what getenv
    // returns.
    run = std::make_unique<TestSupport::StoryRun>(
        _data, std::vector<std::string>{"0", "1", "3"},
        std::filesystem::path(std::getenv("HALFDAY_TEST_FIXTURES")) / "flowchart" / "assets");
    ui = std::make_unique<Engine::UISystem>(run->Runtime(), &renderer);
    // The transitions this scene launches show the loading fader from the built-in resources.
    content = std::make_unique<Engine::Content::ContentSystem>();
    resources = std::make_unique<Engine::Content::BuiltinResources>();
    auto init = content->Initialize();
    // Initialisation finishes over frames, so the clock has to be ticked for it. The limit of 20
    // turns a stuck start into a failed assertion instead of an endless loop.
    for (int i = 0; i < 20 && !init.IsDone(); ++i) run->Runtime().Tick();
    ASSERT_TRUE(init.IsDone() && init.Result());
    subscriptions.Add(GamePlayEvents::OnSceneChanged().Subscribe([this](SceneEnum s) { scenes.push_back(s); }));
    run->Save->SetSlotIndex(0);
    run->Gameplay->Data->CurrentGameCompleted = true;
    run->Gameplay->Data->TimelineSaveSlot = "0|1|3";
  }
  void TearDown() override {
    subscriptions.Clear();
    // The handle belongs to the PreloadScene instance, not to this fixture, so a launched
    // transition is released by hand while the runtime still exists.
    PreloadScene::Instance()->preloadSceneHandle = nullptr;
    // Shutdown comes first so that objects going down still find the resources, content and UI
    // they were using. The UI was built on the run's runtime and therefore goes before the run.
    run->Runtime().Shutdown();
    resources.reset();
    content.reset();
    ui.reset();
    run.reset();
    StoryTest::TearDown();
  }
  Ref<GameTimelineScene> Place() {
    auto object = Engine::GameObject::Create("GameTimeline");
    // The object stays inactive while the component is added and its template set. Activating it
    // is what enables the scene, so the template is already in place by then.
    object->SetActive(false);
    auto scene = object->AddComponent<GameTimelineScene>();
    scene->timelineTemplate = {"FixturePanel"};
    object->SetActive(true);
    return scene;
  }
  // Steps whole frames at 60 a second. Adding 0.5 rounds to the nearest frame, so a product that
  // lands just under a whole number doesn't lose one: 0.9 s is 54 ticks and 0.1 s is 6.
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) run->Runtime().Tick(1.0 / 60);
  }
  // False both when nothing was launched and when the handle is of another kind, because the cast
  // gives null in either case.
  template <typename H>
  static bool Launched() {
    return std::dynamic_pointer_cast<H>(PreloadScene::Instance()->preloadSceneHandle) != nullptr;
  }

  std::unique_ptr<TestSupport::StoryRun> run;
  // The UI system keeps this address. As a plain member the renderer is still there when TearDown
  // resets ui.
  Engine::NullRenderer renderer{1080, 1920};
  std::unique_ptr<Engine::UISystem> ui;
  std::unique_ptr<Engine::Content::ContentSystem> content;
  std::unique_ptr<Engine::Content::BuiltinResources> resources;
  Engine::DisposableList subscriptions;
  std::vector<SceneEnum> scenes;
};

TEST_F(FlowchartScene, EnableSwitchesTheSceneAndTheAssetsMakeOneShownView) {
  auto scene = Place();
  EXPECT_EQ(scenes, std::vector<SceneEnum>{SceneEnum::GameTimeline});
  EXPECT_FALSE(scene->TimelineObject());
  AssetLoaderHandle::OnAllAssetLoaded.OnNext();
  auto view = scene->TimelineObject();
  ASSERT_TRUE(Alive(view));
  AssetLoaderHandle::OnAllAssetLoaded.OnNext();
  EXPECT_EQ(scene->TimelineObject(), view);
  // With a finished game the panel's own start step leaves the shown view open.
  Run(0.5);
  EXPECT_TRUE(view->GetComponent<TimelineInstance>()->IsShow);

  // The next visit drops the last one's view.
  scene->Owner().SetActive(false);
  scene->Owner().SetActive(true);
  // The scene lets go of the old view as soon as it is enabled again, while the object itself is
  // only checked as gone after a few more frames.
  EXPECT_FALSE(scene->TimelineObject());
  Run(0.1);
  EXPECT_FALSE(Alive(view));
}

TEST_F(FlowchartScene, ACheckpointsSlotIsMadeCurrentASecondLaterAndPlayIsEntered) {
  struct Case {
    const char* name;
    double disableAt;  // negative: never
    bool entersPlay;
  };
  for (Case c : {Case{"left alone", -1, true}, Case{"disabled inside the wait", 0.5, false}}) {
    SCOPED_TRACE(c.name);
    // A handle left by the first case would make Launched true before the second had done
    // anything. The finished flag is restored for the same reason, since entering play clears it.
    PreloadScene::Instance()->preloadSceneHandle = nullptr;
    run->Gameplay->Data->CurrentGameCompleted = true;
    auto scene = Place();
    AssetLoaderHandle::OnAllAssetLoaded.OnNext();
    auto view = scene->TimelineObject();
    GamePlayEvents::OnLoadGameSlot().OnNext(SaveSlotMappingData{"Checkpoint_Day2", 3});
    if (c.disableAt >= 0) {
      Run(c.disableAt);
      scene->Owner().SetActive(false);
    }
    // Brings both cases to 0.9 s after the slot event: 0 + 0.9 when left alone, 0.5 + 0.4 when
    // disabled. The later 0.2 s then carries each past the one-second mark, to 1.1 s.
    Run(0.9 - std::max(0.0, c.disableAt));
    EXPECT_FALSE(Launched<PreloadSceneGamePlay>()) << "nothing before a second";
    EXPECT_TRUE(run->Gameplay->Data->CurrentGameCompleted);
    Run(0.2);
    EXPECT_EQ(Launched<PreloadSceneGamePlay>(), c.entersPlay);
    EXPECT_EQ(run->Gameplay->Data->CurrentGameCompleted, !c.entersPlay);
    // Slot 3 comes from the event's payload; 0 is the slot set before the case, which a cancelled
    // wait must leave alone.
    EXPECT_EQ(run->Save->CurrentSlotIndex(), c.entersPlay ? 3 : 0);
    if (c.entersPlay) {
      EXPECT_TRUE(Alive(view)) << "the view stays until the scene is next enabled";
    }
    // The scene is removed before the next case places its own, so that two controllers never
    // answer the same slot event.
    Engine::GameObject::Destroy(scene->OwnerRef());
    Run(0.1);
    run->Save->SetSlotIndex(0);
  }
}

TEST_F(FlowchartScene, TheMenuDropsTheViewAtOnceAndLaunchesTheMenuHandle) {
  auto scene = Place();
  AssetLoaderHandle::OnAllAssetLoaded.OnNext();
  auto view = scene->TimelineObject();
  Run(0.5);
  // The panel's back action outside play is the way to the menu.
  view->GetComponent<TimelineInstance>()->Back();
  EXPECT_FALSE(scene->TimelineObject());
  EXPECT_TRUE(Launched<PreloadSceneMainMenu>());
  Run(0.1);
  EXPECT_FALSE(Alive(view));
}

TEST_F(FlowchartScene, AMissingTemplateIsLoggedAndMakesNoView) {
  auto scene = Place();
  // Replacing the template after the scene is enabled still works, because it is read when the
  // assets finish loading.
  scene->timelineTemplate = {"NoSuchView"};
  AssetLoaderHandle::OnAllAssetLoaded.OnNext();
  EXPECT_FALSE(scene->TimelineObject());
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Error,
                            "GameTimelineScene: the timeline template 'NoSuchView' could not be made"));
}

}  // namespace
