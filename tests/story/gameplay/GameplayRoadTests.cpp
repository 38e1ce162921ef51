// Into play from the shipped scene data on the virtual clock: the start-up scene, the main
// menu, a new game, the gameplay handle, the game start and the map; then leaving play inside
// the wait before the game start, and a slot reload from play. The hub's events are checked in
// relative order.
#include "app/GameStartup.h"
#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "core/preload/PreloadSceneHandle.h"
#include "core/preload/SceneSwitchManager.h"
#include "core/sceneflow/SceneFlow.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/kernel/Runtime.h"
#include "screens/map/UIDaySelector.h"
#include "story/gameplay/GameplayScene.h"
#include "story/starter/StarterScene.h"
#include "story/state/GameDelegate.h"
#include "story/state/GameSave.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Engine;
using namespace Halfday;

namespace {

constexpr double kFrame = 1.0 / 30;

struct GameplayRoad : ::testing::Test {
  TestSupport::LogCapture log;
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("halfday-gameplay-road-" + std::to_string(::getpid()));
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<GameStartup> game;
  std::vector<std::string> events;
  int completions = 0;
  int starts = 0;
  DisposableList subscriptions;

  void SetUp() override {
    RuntimeOptions options;
    options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
    options.Application.DataDir = root / "data";
    runtime = std::make_unique<Runtime>(options);
    game = std::make_unique<GameStartup>();
    PreloadSceneHandle::OnPreloadSceneCompleted().Subscribe([this](Unit) { ++completions; }).AddTo(subscriptions);
    GamePlayEvents::OnSceneChanged()
        .Subscribe([this](SceneEnum s) {
          if (s == SceneEnum::GamePlay) events.push_back("scene GamePlay");
        })
        .AddTo(subscriptions);
    GamePlayEvents::OnGameLoadStarted().Subscribe([this](Unit) { events.push_back("load"); }).AddTo(subscriptions);
    GamePlayEvents::OnGameStart()
        .Subscribe([this](Unit) {
          ++starts;
          events.push_back("start");
        })
        .AddTo(subscriptions);
    GamePlayEvents::OnOpenDaySelector().Subscribe([this](Unit) { events.push_back("map"); }).AddTo(subscriptions);
    GamePlayEvents::OnDestroyDialogueManager().Subscribe([this](Unit) { events.push_back("leave"); }).AddTo(subscriptions);
    ASSERT_TRUE(game->LoadScene("Starter"));
    auto starter = runtime->Scenes().FindFirst<StarterScene>();
    ASSERT_TRUE(starter);
    starter->_delayLogo = 0;
    RunUntil([&] { return completions == 1; });
  }
  void TearDown() override {
    subscriptions.Clear();
    runtime->Shutdown();
    game.reset();
    runtime.reset();
    std::filesystem::remove_all(root);
  }
  void RunUntil(const std::function<bool()>& done, int frames = 3000) {
    for (int i = 0; i < frames && !done(); ++i) runtime->Tick(kFrame);
    if (!done())
      for (auto& l : log.Lines())
        if (l.level != LogLevel::Info) ADD_FAILURE() << l.text;
    ASSERT_TRUE(done());
  }
  void Run(double seconds) {
    for (int i = 0; i < int(seconds / kFrame + 0.5); ++i) runtime->Tick(kFrame);
  }
  // The events from the last "scene GamePlay" on.
  std::vector<std::string> SinceEntering() const {
    auto last = std::find(events.rbegin(), events.rend(), "scene GamePlay");
    return last == events.rend() ? std::vector<std::string>{} : std::vector<std::string>(last.base() - 1, events.end());
  }
  void NewGameIntoPlay() {
    ASSERT_TRUE(GameSave::Instance()->NewGame());
    SceneSwitchManager::Instance()->ToGamePlay();
  }
  void ExpectNoErrors() {
    for (auto& l : log.Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
  }
};

TEST_F(GameplayRoad, ANewGameStartsOnceAndOpensTheMap) {
  NewGameIntoPlay();
  RunUntil([&] { return starts == 1; });
  EXPECT_EQ(GameManager::Instance()->CurrentScene, SceneEnum::GamePlay);
  Run(5);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(SinceEntering(), (std::vector<std::string>{"scene GamePlay", "load", "start", "map"}));
  auto map = runtime->Scenes().FindFirst<UIDaySelector>();
  ASSERT_TRUE(map);
  EXPECT_TRUE(map->Owner().ActiveInHierarchy());
  ExpectNoErrors();
}

TEST_F(GameplayRoad, LeavingInsideTheWaitBeforeTheGameStartGivesNone) {
  const int generation = GameDelegate::DialogueGeneration();
  NewGameIntoPlay();
  RunUntil([&] { return GameDelegate::DialogueGeneration() > generation; });
  // The menu's roots on, play's off, as a switch does it (the faders of a transition would
  // outlast the wait).
  auto leave = SceneFlow::Instance()->SwitchToScene("MainMenu");
  RunUntil([&] { return leave.IsDone(); });
  EXPECT_TRUE(leave.Result());
  Run(3);
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(events.back(), "leave");
  EXPECT_FALSE(DialogueManager::HasInstance());
}

TEST_F(GameplayRoad, ASlotReloadFromPlayRestartsItOnce) {
  NewGameIntoPlay();
  RunUntil([&] { return starts == 1; });
  const int before = completions;
  GamePlayEvents::OnLoadGameSlot().OnNext({"Teyra_Prologue_S1", 0});
  RunUntil([&] { return completions > before && starts == 2; });
  Run(5);
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(SinceEntering(), (std::vector<std::string>{"scene GamePlay", "load", "start", "map"}));
  EXPECT_EQ(GameSave::Instance()->CurrentSlotIndex(), 0);
  EXPECT_TRUE(DialogueManager::HasInstance());
  ExpectNoErrors();
}

}  // namespace
