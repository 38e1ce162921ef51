// The gameplay scene's controller on the virtual clock with real Lua and the real records: the
// start sequence and its rules, the waits that a disable ends, the result-scene guard, the
// response time-out followed through play, and the missing pieces it logs.
#include "app/GameStartup.h"
#include "core/events/GamePlayEvents.h"
#include "core/events/LanguageEvents.h"
#include "core/game/GameManager.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/preload/PreloadScene.h"
#include "core/preload/PreloadSceneGamePlay.h"
#include "core/preload/PreloadSceneGameResult.h"
#include "core/preload/PreloadSceneHandle.h"
#include "content/loader/AssetLoaderHandle.h"
#include "engine/content/BuiltinResources.h"
#include "engine/content/ContentSystem.h"
#include "screens/autohide/AutoHideCanvas.h"
#include "story/flow/GameDialog.h"
#include "story/gameplay/DialogueMenuUI.h"
#include "story/gameplay/GameplayScene.h"
#include "story/signals/GameSignal.h"
#include "story/state/GameState.h"

#include "tests/story/state/StoryFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace Engine;
using namespace Halfday;
using TestSupport::StoryRun;

namespace {

// Drives a GameplayScene on a virtual clock with real story services, and reads the outcome from
// published events, the log and shared singletons. SetUp builds the run from the folder under
// HALFDAY_TEST_FIXTURES, which must be set, then finishes content initialisation and subscribes
// the counters. A test normally calls Place, raises the preload completion with CompleteHandle,
// and lets time pass with Run. Time moves only by ticks, so the waits are measured exactly.
// Switching the scene's object off and on stands for leaving and entering play.
std::filesystem::path FixtureAssets() {
  return std::filesystem::path(std::getenv("HALFDAY_TEST_FIXTURES")) / "gameplay" / "assets";
}

class GameplaySceneTest : public TestSupport::StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    RegisterGameComponentTypes();
    _run = std::make_unique<StoryRun>(_data, std::vector<std::string>{"0", "1", "2", "3"}, FixtureAssets(), true);
    _content = std::make_unique<Content::ContentSystem>();
    _resources = std::make_unique<Content::BuiltinResources>();
    auto init = _content->Initialize();
    // Initialisation advances with the runtime's ticks, so it gets at most 20 of them and fails
    // the test instead of hanging. IsDone is tested before Result in the assertion, so an
    // unfinished operation's result is never read.
    for (int i = 0; i < 20 && !init.IsDone(); ++i) _run->Runtime().Tick();
    ASSERT_TRUE(init.IsDone() && init.Result());
    _manager = GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
    // Stores the virtual time inside the callback, so a test can subtract the moment of completion
    // and get the length of the wait itself.
    _subscriptions.Add(GamePlayEvents::OnGameStart().Subscribe([this](Unit) { _startTimes.push_back(Now()); }));
    _subscriptions.Add(GamePlayEvents::OnGameLoadStarted().Subscribe([this](Unit) { ++_loads; }));
  }
  // The order matters: the subscriptions capture this fixture and read the clock through _run, so
  // they go first. The runtime shuts down while the content objects still exist, and _run is
  // released after them. The new game plus request sits on a shared manager and is cleared so that
  // it can't reach the next test.
  void TearDown() override {
    _subscriptions.Clear();
    GameManager::Instance()->RequestNewGamePlus = false;
    _run->Runtime().Shutdown();
    _resources.reset();
    _content.reset();
    _run.reset();
    StoryTest::TearDown();
  }

  // The component is added to an inactive object so that all three templates are set before
  // enabling makes use of them. Activating earlier would make the dialogue manager without the
  // requested template.
  Ref<GameplayScene> Place(const std::string& dialogueTemplate = "DialogueManager2D") {
    auto object = GameObject::Create("Gameplay");
    object->SetActive(false);
    auto scene = object->AddComponent<GameplayScene>();
    scene->dialogueManagerTemplate = {dialogueTemplate};
    scene->timelineTemplate = {"GameTimelineView"};
    scene->storyTemplate = {"GameStoryView"};
    object->SetActive(true);
    // The dialogue manager's observer listens from its first frame.
    Run(0.1);
    return scene;
  }
  // What a switch to the scene while it is current does: its roots off and on again.
  void Reenter(const Ref<GameplayScene>& scene) {
    // No tick passes between the two switches, so work the disable leaves for a later frame is
    // still pending when the enable begins. Callers run some frames afterwards when they need the
    // settled scene.
    scene->Owner().SetActive(false);
    scene->Owner().SetActive(true);
  }
  double Now() { return _run->Runtime().Time().Time; }
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number loses no
    // tick. Run(0.05) gives 3 frames and Run(0.9) gives 54.
    const int frames = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < frames; ++i) _run->Runtime().Tick(1.0 / 60);
  }
  // Raises the completion event directly, without a preload having run. Handlers act inside this
  // call, which is why tests check some effects before the next tick.
  static void CompleteHandle() { PreloadSceneHandle::OnPreloadSceneCompleted().OnNext(); }
  static ConversationRunner& Conversations() { return DialogueManager::Instance()->Conversations(); }
  // Needs a dialogue UI with a first menu panel, since both are dereferenced. The test of
  // templates lacking these parts checks the time-out and the log instead.
  static Ref<Slider> TimerSlider() { return StandardDialogueUI::Find()->FirstMenuPanel()->TimerSlider(); }
  int Count(LogLevel level, const std::string& part) const {
    int n = 0;
    for (const auto& line : _log.Lines())
      if (line.level == level && line.text.find(part) != std::string::npos) ++n;
    return n;
  }

  std::unique_ptr<StoryRun> _run;
  std::unique_ptr<Content::ContentSystem> _content;
  std::unique_ptr<Content::BuiltinResources> _resources;
  Ref<GamePlayManager> _manager;
  DisposableList _subscriptions;
  std::vector<double> _startTimes;
  int _loads = 0;
};

TEST_F(GameplaySceneTest, EnableMakesTheDialogueManagerAndTheFlowchartViewsOnce) {
  // Starts from another scene value, so the later GamePlay check proves that enabling the scene
  // set it.
  GameManager::Instance()->CurrentScene = SceneEnum::MainMenu;
  ASSERT_FALSE(DialogueManager::HasInstance());
  auto scene = Place();
  ASSERT_TRUE(DialogueManager::HasInstance());
  EXPECT_EQ(GameManager::Instance()->CurrentScene, SceneEnum::GamePlay);
  auto manager = _run->Runtime().Scenes().FindFirst<DialogueManager>();
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->Owner().Name(), "DialogueManager2D(Clone)");  // the save record's key

  AssetLoaderHandle::OnAllAssetLoaded.OnNext();
  auto timeline = scene->TimelineInstance();
  auto story = scene->StoryInstance();
  ASSERT_TRUE(Alive(timeline) && Alive(story));
  EXPECT_EQ(timeline->Name(), "GameTimelineView(Clone)");
  // A repeated signal must keep the same two objects; comparing the references catches a second
  // copy that has the same name.
  AssetLoaderHandle::OnAllAssetLoaded.OnNext();
  EXPECT_EQ(scene->TimelineInstance(), timeline);
  EXPECT_EQ(scene->StoryInstance(), story);

  // Leaving play destroys the dialogue manager; entering again clears the views and makes a
  // new manager once the old one is gone.
  scene->Owner().SetActive(false);
  Run(0.05);
  EXPECT_FALSE(DialogueManager::HasInstance());
  scene->Owner().SetActive(true);
  Run(0.05);
  EXPECT_FALSE(Alive(timeline));
  EXPECT_FALSE(Alive(story));
  EXPECT_TRUE(DialogueManager::HasInstance());
}

TEST_F(GameplaySceneTest, GameStartsOneSecondAfterTheDialogueSystemIsReady) {
  _run->Localize->Data->AudioLanguage = LanguageEnum::TH;
  _manager->GameState->AddState(ActiveStateEnum::Setting);
  // Read before the scene exists, so the later generation + 1 shows that exactly one dialogue
  // start happened in this test.
  const int generation = GameDelegate::DialogueGeneration();
  Place();
  const double completed = Now();
  CompleteHandle();
  EXPECT_TRUE(_manager->GameState->ActiveStates.empty());
  // 54 frames stop just short of the one second wait. By then the dialogue has started and the
  // load was announced, but the game start must still be pending.
  Run(0.9);
  EXPECT_TRUE(_startTimes.empty());
  EXPECT_EQ(DialogueManager::Instance()->Language(), "th");
  EXPECT_EQ(GameDelegate::DialogueGeneration(), generation + 1);
  EXPECT_EQ(_loads, 1);
  // Runs well past the due time, to 2.9 s in all, so that a second game start would be counted
  // too.
  Run(2);
  ASSERT_EQ(_startTimes.size(), 1u);
  // Initialised at the next update, then 1 s.
  EXPECT_NEAR(_startTimes[0] - completed, 1.0, 0.05);
  EXPECT_TRUE(_log.Contains(LogLevel::Info, "GAme start False"));
}

// Two waits add up here: one second for the manager made on completion, then the usual second
// before the game start, hence 2.0 instead of 1.0.
TEST_F(GameplaySceneTest, AMissingDialogueManagerIsMadeAndGivenASecond) {
  auto scene = Place();
  GamePlayEvents::OnDestroyDialogueManager().OnNext();
  Run(0.05);
  ASSERT_FALSE(DialogueManager::HasInstance());
  const double completed = Now();
  CompleteHandle();
  EXPECT_TRUE(DialogueManager::HasInstance());
  Run(3);
  ASSERT_EQ(_startTimes.size(), 1u);
  EXPECT_NEAR(_startTimes[0] - completed, 2.0, 0.05);
}

// A completed game blocks the start unless new game plus was requested. A start with the request
// also clears the completed flag, and the request is off afterwards in every row. For completed
// and requested both true, the expected flag is true && !true, so false; without the request it
// stays true.
TEST_F(GameplaySceneTest, StartRules) {
  struct Row {
    const char* name;
    bool newGamePlusRequested;
    bool completed;
    bool starts;
  };
  const Row rows[] = {
      {"new game plus over a completed game", true, true, true},
      {"a completed game alone", false, true, false},
      {"normal", false, false, true},
      {"new game plus requested on an open game", true, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    _startTimes.clear();
    _loads = 0;
    GameManager::Instance()->RequestNewGamePlus = row.newGamePlusRequested;
    _run->Gameplay->Data->CurrentGameCompleted = row.completed;
    auto scene = Place();
    CompleteHandle();
    Run(2.5);
    EXPECT_EQ(_startTimes.size(), row.starts ? 1u : 0u);
    EXPECT_EQ(_loads, row.starts ? 1 : 0);
    EXPECT_FALSE(GameManager::Instance()->RequestNewGamePlus);
    EXPECT_EQ(_run->Gameplay->Data->CurrentGameCompleted, row.completed && !row.newGamePlusRequested);
    // The next row places its own scene, so this one is destroyed and given six frames to go,
    // along with what it made.
    GameObject::Destroy(scene->OwnerRef());
    Run(0.1);
  }
}

TEST_F(GameplaySceneTest, LeavingPlayInsideAWaitGivesNoGameStart) {
  struct Row {
    const char* name;
    bool managerMissing;  // the wait inside the dialogue start, else the one before the game start
    double leaveAfter;
  };
  const Row rows[] = {
      {"in the wait before the game start", false, 0.5},
      {"in the wait for a made dialogue manager", true, 0.5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    _startTimes.clear();
    auto scene = Place();
    if (row.managerMissing) {
      GamePlayEvents::OnDestroyDialogueManager().OnNext();
      Run(0.05);
    }
    // Taken after the scene is placed and the manager removed. In the missing manager row, leaving
    // must end the start before the generation rises. The other row leaves after the dialogue has
    // started, so it has no such check.
    const int generation = GameDelegate::DialogueGeneration();
    CompleteHandle();
    Run(row.leaveAfter);
    scene->Owner().SetActive(false);
    // Three seconds outlast both waits together, so a start that survived the disable would show
    // up here.
    Run(3);
    EXPECT_TRUE(_startTimes.empty());
    if (row.managerMissing) {
      EXPECT_EQ(GameDelegate::DialogueGeneration(), generation);
    }
    GameObject::Destroy(scene->OwnerRef());
    Run(0.1);
  }
}

TEST_F(GameplaySceneTest, ASlotReloadInsideTheWaitRestartsPlayOnce) {
  _run->Gameplay->Data->CurrentGameCompleted = true;
  GameManager::Instance()->RequestNewGamePlus = true;
  auto scene = Place();
  CompleteHandle();
  Run(0.5);
  // Set again after the first start has cleared it, so the later false can only come from loading
  // the empty slot.
  _run->Gameplay->Data->CurrentGameCompleted = true;
  GamePlayEvents::OnLoadGameSlot().OnNext({"Teyra_Prologue_S1", 2});
  Run(0.05);
  // The slot is current without a save, and play is reloaded through the gameplay handle.
  EXPECT_EQ(_run->Save->CurrentSlotIndex(), 2);
  EXPECT_FALSE(_run->Gameplay->Data->CurrentGameCompleted);
  EXPECT_FALSE(_run->Save->HasSlot(2));
  EXPECT_TRUE(_log.Contains(LogLevel::Warning, "slot 2 holds no save"));
  EXPECT_TRUE(std::dynamic_pointer_cast<PreloadSceneGamePlay>(PreloadScene::Instance()->preloadSceneHandle));

  Reenter(scene);
  Run(0.05);
  CompleteHandle();
  // The first start still had about half a second to wait when play was left. Had it survived, it
  // would add a second entry beside the restarted one.
  Run(3);
  EXPECT_EQ(_startTimes.size(), 1u);
}

TEST_F(GameplaySceneTest, ASlotRequestDroppedByLeavingWithinItsWait) {
  auto scene = Place();
  _run->Save->SetSlotIndex(1);
  GamePlayEvents::OnLoadGameSlot().OnNext({"Teyra_Prologue_S1", 3});
  // Leaving in the same frame as the request ends its short wait, so slot 1 stays current and the
  // move to slot 3 is never logged.
  scene->Owner().SetActive(false);
  Run(0.1);
  EXPECT_EQ(_run->Save->CurrentSlotIndex(), 1);
  EXPECT_FALSE(_log.Contains(LogLevel::Info, "Move to GameplayScene 3"));
}

// Two different signals lead to the result scene and share one guard, which holds until play is
// entered again. Comparing handles by identity shows whether a request was acted on.
TEST_F(GameplaySceneTest, OnlyTheFirstResultSceneRequestIsActedOn) {
  auto scene = Place();
  GameSignal::OnGotoGameResult().OnNext();
  GameSave::OnMovetoEndGame().OnNext();
  Run(0.5);
  auto handle = PreloadScene::Instance()->preloadSceneHandle;
  EXPECT_TRUE(std::dynamic_pointer_cast<PreloadSceneGameResult>(handle));
  EXPECT_EQ(Count(LogLevel::Warning, "OnMovetoEndGame while the result scene is already on its way"), 1);
  GameSignal::OnGotoGameResult().OnNext();
  Run(0.5);
  EXPECT_EQ(PreloadScene::Instance()->preloadSceneHandle, handle);

  // Entering play again accepts a new request.
  Reenter(scene);
  GameSignal::OnGotoGameResult().OnNext();
  Run(0.5);
  EXPECT_NE(PreloadScene::Instance()->preloadSceneHandle, handle);
}

TEST_F(GameplaySceneTest, TimedResponsesFollowTheSettingInPlay) {
  _run->Control->Data->EnableTimeRespose = true;
  Place();
  CompleteHandle();
  Run(0.1);
  EXPECT_EQ(Conversations().ResponseTimeout(), GameplayScene::TimedResponseSeconds);
  ASSERT_TRUE(TimerSlider());

  _run->Control->Data->EnableTimeRespose = false;
  // The setting is plain data changed without an event, so the scene needs frames to notice it.
  Run(0.05);
  EXPECT_EQ(Conversations().ResponseTimeout(), 0);
  EXPECT_FALSE(TimerSlider()->Owner().ActiveSelf());

  _run->Control->Data->EnableTimeRespose = true;
  Run(0.05);
  EXPECT_EQ(Conversations().ResponseTimeout(), GameplayScene::TimedResponseSeconds);
  EXPECT_FALSE(TimerSlider()->Owner().ActiveSelf());  // not switched on here
}

TEST_F(GameplaySceneTest, AMissingMenuPanelOrSliderIsLogged) {
  struct Row {
    const char* dialogueTemplate;
    const char* error;
  };
  const Row rows[] = {
      {"DialogueManagerNoPanel", "no first menu panel"},
      {"DialogueManagerNoSlider", "has no timer slider"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.dialogueTemplate);
    // The setting is off in both rows, so the missing part is reported even when timed responses
    // aren't wanted. The log is kept between rows, but each row looks for its own text.
    _run->Control->Data->EnableTimeRespose = false;
    auto scene = Place(row.dialogueTemplate);
    CompleteHandle();
    Run(0.1);
    EXPECT_EQ(Conversations().ResponseTimeout(), 0);
    EXPECT_TRUE(_log.Contains(LogLevel::Error, row.error));
    GameObject::Destroy(scene->OwnerRef());
    Run(0.1);
  }
}

TEST_F(GameplaySceneTest, MissingOverlaysAreLoggedAndPlayStartsAnyway) {
  auto pools = ObjectPoolManager::Instance();
  Place();
  CompleteHandle();
  EXPECT_TRUE(_log.Contains(LogLevel::Error, "UIGameSettings"));
  EXPECT_TRUE(_log.Contains(LogLevel::Error, "UIOpenTimeline"));
  Run(1.5);
  EXPECT_EQ(_startTimes.size(), 1u);

  // A settings overlay without its auto-hide is named.
  auto bare = GameObject::Create("UIGameSettings");
  bare->SetActive(false);
  pools->CreateAssetToPool(bare, "UIGameSettings");
  // Completing again makes the scene look up its overlays a second time, now with a settings
  // overlay in the pool that lacks the component.
  CompleteHandle();
  EXPECT_TRUE(_log.Contains(LogLevel::Error, "'UIGameSettings(Clone)' carries no AutoHideCanvas") ||
              _log.Contains(LogLevel::Error, "carries no AutoHideCanvas"));
}

TEST_F(GameplaySceneTest, ALanguagePickedForSubtitlesReachesTheDialogue) {
  Place();
  Run(0.1);
  GameObject::Create("GameDialog")->AddComponent<GameDialog>();
  // Neighbouring rows differ, so no check after the first can pass on the language left by the row
  // before.
  const std::pair<LanguageEnum, const char*> rows[] = {
      {LanguageEnum::TH, "th"}, {LanguageEnum::ZHHANS, "zh-hans"}, {LanguageEnum::EN, "en"}};
  for (const auto& [language, code] : rows) {
    LanguageEvents::OnSelectedLanguage().OnNext(language);
    EXPECT_EQ(DialogueManager::Instance()->Language(), code);
  }
}

}  // namespace
