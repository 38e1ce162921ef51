// The screen opener on the shipped interface pools: each of the story's five screen moments
// opens its screen, missing pools and a missing dialogue system open what they can without
// failing, and nothing opens before the opener's first frame or after its destruction.
#include "core/events/GamePlayEvents.h"
#include "debug/showall/UIShowAllUI.h"
#include "engine/dialogue/DialogueManager.h"
#include "screens/dialogue/UISendMessage.h"
#include "screens/gameend/UIGameEnd.h"
#include "screens/map/UIDaySelector.h"
#include "screens/result/UIGameResult.h"
#include "story/flow/UIObserverEvent.h"
#include "story/state/GameState.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedUIPools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Halfday;
using Engine::LogLevel;

namespace {

// The order matters: OpenScreens returns its counts in this order, and the missing-pools test
// compares them with a literal whose index 3 is UIGameEnd. A name added or moved here needs that
// literal changed as well.
const std::vector<std::string> kScreens = {"GameResultCanvas", "UIDaySelector", "UINightSelector",
                                           "UIGameEnd",        "UIGameOver",    "UISendMessage"};

class UIObserverEventTest : public ::testing::Test {
 protected:
  // A failed ASSERT_TRUE returns from this helper, so Start runs only once the story file has
  // opened. Tests that set IsDay need this call first, because they reach the variable through the
  // manager's instance.
  void StartDialogue() {
    auto manager = Engine::GameObject::Create("DialogueManager2D(Clone)")->AddComponent<Engine::DialogueManager>();
    ASSERT_TRUE(manager->Open("dialogue/story.json"));
    Engine::DialogueManager::Instance()->Start();
  }
  // The opener placed in the scene; it listens from the next frame.
  Engine::Ref<Engine::GameObject> PlaceOpener() {
    auto object = Engine::GameObject::Create("UIObserverEvent");
    object->AddComponent<UIObserverEvent>();
    return object;
  }
  // Counts entries instead of testing for presence, so a Result state added twice would show as 2.
  static int ResultStates() {
    const auto& states = GamePlayManager::Instance()->GameState->ActiveStates;
    return static_cast<int>(std::count(states.begin(), states.end(), ActiveStateEnum::Result));
  }
  // Gives one count per name in kScreens, zero included, so two snapshots can be subtracted index
  // by index.
  std::vector<int> OpenScreens() const {
    std::vector<int> counts;
    for (const auto& name : kScreens) counts.push_back(_ui.Open(name));
    return counts;
  }
  // The five events can open at most five of the six screens, since the map event opens either the
  // day or the night selector. The chat message goes last because an open chat screen ends when
  // the result or the map is asked for; published earlier, it would be gone by the end of the
  // round.
  static void PublishAll() {
    GamePlayEvents::OnOpenGameResult().OnNext({});
    GamePlayEvents::OnOpenDaySelector().OnNext({});
    GamePlayEvents::OnGameEnd().OnNext("stxt_Popup_Confirm");
    GamePlayEvents::OnGameOver().OnNext("");
    GamePlayEvents::OnVideoSendChatMessage().OnNext({});
  }

  // Declared before the pools, so it is constructed first and destroyed last and is there for
  // whatever they log in between.
  TestSupport::LogCapture _log;
  // The shipped screens are pooled by LoadUI, which each test calls for itself; leaving the call
  // out is how a test gets missing pools.
  TestSupport::ShippedUIPools _ui;
};

TEST_F(UIObserverEventTest, EveryScreenTemplateIsPooledByTheUILoaderDataWithItsScreen) {
  _ui.LoadUI();
  struct Row {
    std::string Key;
    std::function<bool(const Engine::GameObject&)> HasScreen;
  };
  // Both map templates carry the same component, UIDaySelector, and both end screens carry
  // UIGameEnd, so for these pairs the pool key is what tells the screens apart.
  const Row rows[] = {
      {"GameResultCanvas", [](auto& o) { return o.template GetComponent<UIGameResult>() != nullptr; }},
      {"UIDaySelector", [](auto& o) { return o.template GetComponent<UIDaySelector>() != nullptr; }},
      {"UINightSelector", [](auto& o) { return o.template GetComponent<UIDaySelector>() != nullptr; }},
      {"UIGameEnd", [](auto& o) { return o.template GetComponent<UIGameEnd>()->_detailTxt != nullptr; }},
      {"UIGameOver", [](auto& o) { return o.template GetComponent<UIGameEnd>()->_detailTxt != nullptr; }},
      {"UISendMessage", [](auto& o) { return o.template GetComponent<UISendMessage>() != nullptr; }},
      {"UIShowAllUIDebug", [](auto& o) { return o.template GetComponent<UIShowAllUI>() != nullptr; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Key);
    EXPECT_TRUE(_ui.Pools->HasPool(row.Key));
    auto screen = _ui.Pools->Get(row.Key);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->ParentRef(), _ui.Pools->Root(RootName::UI));
    auto base = screen->GetComponent<BaseUI>();
    ASSERT_TRUE(base);
    EXPECT_TRUE(base->Canvas() && base->CanvasGroup() && base->Panel);
    EXPECT_TRUE(row.HasScreen(*screen));
  }
  _ui.Runtime().Tick(0.02);  // every screen's first frame shows it
  EXPECT_EQ(_log.Count(LogLevel::Error), 0);
}

TEST_F(UIObserverEventTest, EachMomentOpensOneMoreOfItsScreen) {
  _ui.LoadUI();
  StartDialogue();
  PlaceOpener();
  // The opener subscribes on its first frame, so without this tick the events below would reach
  // nobody.
  _ui.Runtime().Tick(0.02);
  EXPECT_TRUE(_log.Contains(LogLevel::Info, "UIObserverEvent AddListener"));

  struct Row {
    std::string Moment;
    std::function<void()> Publish;
    std::string Opens;
    std::string Logged;
  };
  auto& ds = *Engine::DialogueManager::Instance();
  // The chat row stays last: the result and map rows end an open chat screen, which would give its
  // count a negative difference in their rows.
  const Row rows[] = {
      {"result", [] { GamePlayEvents::OnOpenGameResult().OnNext({}); }, "GameResultCanvas", ""},
      {"map by day",
       [&] {
         ds.SetVariable("IsDay", true);
         GamePlayEvents::OnOpenDaySelector().OnNext({});
       },
       "UIDaySelector", "Open Day  ?True"},
      {"map by night",
       [&] {
         ds.SetVariable("IsDay", false);
         GamePlayEvents::OnOpenDaySelector().OnNext({});
       },
       "UINightSelector", "Open Day  ?False"},
      {"ending", [] { GamePlayEvents::OnGameEnd().OnNext("stxt_Popup_Confirm"); }, "UIGameEnd",
       "SetStringReference stxt_Popup_Confirm"},
      {"game over without text", [] { GamePlayEvents::OnGameOver().OnNext(""); }, "UIGameOver", "SetStringReference "},
      {"chat message", [] { GamePlayEvents::OnVideoSendChatMessage().OnNext({}); }, "UISendMessage", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Moment);
    // Screens from earlier rows stay open, so only the difference counts. In the night row
    // UIDaySelector goes from 2 to 2, a difference of 0, while UINightSelector goes from 0 to 2.
    auto before = OpenScreens();
    // Cleared for each row so that a line logged by an earlier row cannot satisfy this one.
    _log.Clear();
    row.Publish();
    // The second publish shows that each event opens a further instance instead of reusing the one
    // already open.
    row.Publish();
    _ui.Runtime().Tick(0.02);
    auto after = OpenScreens();
    for (std::size_t i = 0; i < kScreens.size(); ++i)
      EXPECT_EQ(after[i] - before[i], kScreens[i] == row.Opens ? 2 : 0) << kScreens[i];
    if (!row.Logged.empty()) {
      EXPECT_TRUE(_log.Contains(LogLevel::Info, row.Logged));
    }
    EXPECT_EQ(_log.Count(LogLevel::Error), 0);
  }
  EXPECT_EQ(ResultStates(), 1);  // listed once however often the result opens

  // The text reference reaches the screen taken for it.
  for (auto& child : _ui.Pools->Root(RootName::UI)->Children()) {
    auto gameEnd = child->GetComponent<UIGameEnd>();
    if (!gameEnd || child->IsDestroyed()) continue;
    SCOPED_TRACE(child->Name());
    bool ending = child->Name() == "UIGameEnd";
    // With a text key the label is active and shows the translated text; the empty key of the game
    // over leaves it inactive and blank.
    EXPECT_EQ(gameEnd->_detailTxt->Owner().ActiveSelf(), ending);
    EXPECT_EQ(gameEnd->_detailTxt->GetText(), ending ? "Confirm" : "");
  }
}

TEST_F(UIObserverEventTest, MissingPoolsOpenNothingAndTheResultStateIsStillAdded) {
  StartDialogue();
  Engine::Ref<Engine::GameObject> bare = Engine::GameObject::Create("UIGameEnd");  // a template without its screen
  _ui.Pools->CreateAssetToPool(bare, "UIGameEnd");
  PlaceOpener();
  _ui.Runtime().Tick(0.02);
  // Fixes which map is asked for, so the missing pool reported is UIDaySelector and not
  // UINightSelector.
  Engine::DialogueManager::Instance()->SetVariable("IsDay", true);

  PublishAll();
  _ui.Runtime().Tick(0.02);
  for (std::string missing : {"GameResultCanvas", "UIDaySelector", "UIGameOver", "UISendMessage"})
    EXPECT_TRUE(_log.Contains(LogLevel::Error, "Error form name " + missing + " not find on ObjectPoolCollection"))
        << missing;
  EXPECT_TRUE(_log.Contains(LogLevel::Error, "The screen 'UIGameEnd' carries no UIGameEnd"));
  // Four screens without a pool plus the one template without its component.
  EXPECT_EQ(_log.Count(LogLevel::Error), 5);
  EXPECT_FALSE(_log.Contains(LogLevel::Info, "SetStringReference"));
  EXPECT_EQ(ResultStates(), 1);
  EXPECT_EQ(OpenScreens(), (std::vector<int>{0, 0, 0, 1, 0, 0}));  // the bare instance, and nothing else
}

// With no dialogue manager IsDay cannot be read and counts as false, which picks the night map and
// logs a warning, not an error.
TEST_F(UIObserverEventTest, WithoutADialogueSystemTheNightMapOpens) {
  _ui.LoadUI();
  PlaceOpener();
  _ui.Runtime().Tick(0.02);
  GamePlayEvents::OnOpenDaySelector().OnNext({});
  _ui.Runtime().Tick(0.02);
  EXPECT_EQ(_ui.Open("UINightSelector"), 1);
  EXPECT_EQ(_ui.Open("UIDaySelector"), 0);
  EXPECT_TRUE(_log.Contains(LogLevel::Info, "Open Day  ?False"));
  EXPECT_TRUE(_log.Contains(LogLevel::Warning, "IsDay"));
  EXPECT_EQ(_log.Count(LogLevel::Error), 0);
}

TEST_F(UIObserverEventTest, NothingOpensBeforeTheFirstFrameOrAfterDestruction) {
  _ui.LoadUI();
  StartDialogue();
  auto opener = PlaceOpener();
  PublishAll();  // woken and enabled, but its first frame is still to come
  _ui.Runtime().Tick(0.02);
  // Events published before the opener listens are lost, not kept for its first frame.
  EXPECT_EQ(OpenScreens(), (std::vector<int>(kScreens.size(), 0)));
  EXPECT_EQ(ResultStates(), 0);

  PublishAll();
  _ui.Runtime().Tick(0.02);
  EXPECT_EQ(ResultStates(), 1);
  auto opened = OpenScreens();
  // Five, not six, whichever map the story's IsDay picks.
  EXPECT_EQ(std::count(opened.begin(), opened.end(), 1), 5);

  Engine::GameObject::Destroy(opener);
  _ui.Runtime().Tick(0.02);
  PublishAll();
  _ui.Runtime().Tick(0.02);
  // Nothing opens again; the chat screen ends as the result screen and the map are asked for.
  auto expected = opened;
  // The chat screen closes even with the opener gone, so its count drops from 1 to 0. The others
  // must stay at 1; an opener still listening would raise them to 2.
  expected[std::find(kScreens.begin(), kScreens.end(), "UISendMessage") - kScreens.begin()] = 0;
  EXPECT_EQ(OpenScreens(), expected);
}

}  // namespace
