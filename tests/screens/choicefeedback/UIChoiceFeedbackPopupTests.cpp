// The choice-feedback popup from its shipped template and pool, on the virtual clock with the
// null renderer's UI: texts and pictures, which blocks slide and when, the gate, one showing at
// a time, the map mid-showing, the top padding, and a dispose mid-slide.
#include "core/game/GameManager.h"
#include "core/persistence/PersistentDataCenter.h"
#include "debug/flags/DebugManager.h"
#include "engine/render/NullRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UISystem.h"
#include "screens/choicefeedback/UIChoiceFeedbackPopup.h"
#include "screens/opentimeline/UIOpenTimeline.h"
#include "story/state/GameState.h"
#include "story/state/GameplayRecords.h"
#include "story/state/PlayerStatusModel.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedUIPools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Engine;
using namespace Halfday;

namespace {

// Requests showings of the choice-feedback popup and follows them at 60 frames a second. World
// sets up the runtime, the shipped pools, the gameplay record and the scene; Request writes the
// diffs and asks for a showing; Timeline::Record then ticks until the popup is gone or a time
// limit passes, noting when it showed and when its blocks slid. Events are noticed only once per
// tick, so the tests allow a margin of a few frames at most. A World must exist before a request,
// and a test that wants another game state changes it in between.
constexpr double kFrame = 1.0 / 60;

struct World {
  TestSupport::LogCapture log;
  TestSupport::ShippedUIPools pools;
  NullRenderer renderer{1280, 720};
  // Built from the runtime inside pools, so it must stay declared after pools and the renderer.
  UISystem ui{pools.Runtime(), &renderer};
  Ref<GameplayData> record;

  // The defaults open the popup's gate: a new game plus in the play scene. Tests of a closed gate
  // change these values after construction. Without the pool, UIChoiceFeedbackPopup::Instance
  // gives null.
  explicit World(bool withPool = true) {
    Screen::SetSize({1280, 720});
    auto root = GameObject::Create("PersistentDataCenter");
    // Kept inactive until SetHolders has run, so the data centre does not become active without
    // its gameplay record.
    root->SetActive(false);
    PersistentDataCenter::Holders holders;
    record = GameObject::Create("GameplayData", root)->AddComponent<GameplayData>();
    record->DirectoryPath = "Gameplay";
    record->Filename = "GameplayData";
    holders.Gameplay = record;
    root->AddComponent<PersistentDataCenter>()->SetHolders(std::move(holders));
    root->SetActive(true);
    record->Data->HasNewGamePlus = true;
    GameManager::Instance()->CurrentScene = SceneEnum::GamePlay;
    GamePlayManager::Instance();
    if (withPool) pools.LoadUI();
    Tick();
  }
  // Clears the flag that the gate test may have set, so it cannot open the gate for a later World.
  // The body runs before the members are destroyed, while the runtime still exists.
  ~World() { DebugManager::Instance()->ForceEnableChoiceFeedback = false; }

  double Now() { return pools.Runtime().Time().Time; }
  void Tick() { pools.Runtime().Tick(kFrame); }
  void Run(double seconds) {
    // The small slack keeps rounding in the clock from adding a frame: 0.2 s is 12 frames, and a
    // sum just below 0.2 would otherwise cause a thirteenth.
    const double end = Now() + seconds - 1e-9;
    while (Now() < end) Tick();
  }
  // As the status model asks: the diffs written, then a showing requested.
  Ref<UIChoiceFeedbackPopup> Request(int relationship, int max, int sense, int brain) {
    // While a popup is alive, a further request gets the same one and overwrites its diffs. With
    // no pool the result is null, which callers must check.
    auto popup = UIChoiceFeedbackPopup::Instance();
    if (!popup) return nullptr;
    popup->RelationshipDiff = relationship;
    popup->RelationshipMax = max;
    popup->SenseDiff = sense;
    popup->BrainDiff = brain;
    popup->ShowPopup();
    return popup;
  }
  // A Ref can outlast the destruction of its popup, so this asks Alive instead of testing for
  // null. Tests go on reading fields through such a Ref afterwards.
  static bool Gone(const Ref<UIChoiceFeedbackPopup>& popup) { return !Alive(popup); }
};

// What one showing did, frame by frame: when the popup showed, when each block started to slide
// in, and when the popup went.
struct Timeline {
  // Times count from the call to Record, not from the request, and -1 means that the event was
  // never seen.
  double shown = -1, gone = -1;
  double slideStart[3] = {-1, -1, -1};
  bool everActive[3] = {false, false, false};
  std::string texts[3];

  static Timeline Record(World& world, const Ref<UIChoiceFeedbackPopup>& popup, double limit = 6) {
    Timeline t;
    const double start = world.Now();
    // Index 0 is the relationship, 1 the sense and 2 the brain, here and in every array of
    // Timeline.
    Ref<RectTransform> blocks[] = {popup->_relationshipParent, popup->_senseParent, popup->_brainParent};
    Ref<Text> texts[] = {popup->_relationshipDiffText, popup->_senseDiffText, popup->_brainDiffText};
    float last[3] = {NAN, NAN, NAN};
    while (world.Now() - start < limit) {
      world.Tick();
      // Tested right after the tick, so a popup that went in this frame is not sampled again.
      if (World::Gone(popup)) {
        t.gone = world.Now() - start;
        break;
      }
      // Full opacity alone does not count as shown: a block must also have been active in an
      // earlier frame, since everActive is filled further down in the loop.
      if (t.shown < 0 && popup->CanvasGroup()->Alpha() == 1 && t.everActive[0] + t.everActive[1] + t.everActive[2] > 0)
        t.shown = world.Now() - start;
      for (int i = 0; i < 3; ++i) {
        // A block that stays inactive keeps an empty text and a slide start of -1.
        if (!blocks[i]->Owner().ActiveSelf()) continue;
        t.everActive[i] = true;
        t.texts[i] = texts[i]->GetText();
        const float x = blocks[i]->AnchoredPosition().x;
        // Blocks slide in towards smaller x, so the first decrease marks the start. The NAN test
        // skips the first frame in which a block is seen, when there is no earlier position to
        // compare with.
        if (t.slideStart[i] < 0 && !std::isnan(last[i]) && x < last[i]) t.slideStart[i] = world.Now() - start;
        last[i] = x;
      }
    }
    return t;
  }
};

// Halves go to the even neighbour: 7/200 is 3.5 and gives 4, while 1/40 is 2.5 and gives 2. The
// sign comes from the diff and not from the rounded figure, so 1/1000 reads "+0%".
TEST(ChoiceFeedbackTexts, PercentagesRoundHalvesToEvenInSinglePrecision) {
  struct Case {
    int diff, max;
    const char* text;
  } cases[] = {
      {8, 155, "+5%"}, {4, 75, "+5%"},  {-8, 155, "-5%"},
      {1, 40, "+2%"},  // exactly 2.5 in single precision (2.5000000000000004 in double, which gives 3)
      {7, 200, "+4%"}, {-1, 40, "-2%"}, {1, 1000, "+0%"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UIChoiceFeedbackPopup::RelationshipText(c.diff, c.max), c.text) << c.diff << "/" << c.max;
  EXPECT_EQ(UIChoiceFeedbackPopup::StatText(3), "+3");
  EXPECT_EQ(UIChoiceFeedbackPopup::StatText(-2), "-2");
}

TEST(ChoiceFeedbackPopup, ThreeBlocksSlideInStaggeredWithTheirTextsAndGoAfterAbout333Seconds) {
  World world;
  auto popup = world.Request(8, 155, 3, -2);
  ASSERT_TRUE(popup);
  auto t = Timeline::Record(world, popup);
  EXPECT_EQ(t.texts[0], "+5%");
  EXPECT_EQ(t.texts[1], "+3");
  EXPECT_EQ(t.texts[2], "-2");
  ASSERT_GT(t.shown, 0);
  // The request waits 0.5 s, then a frame hidden, the layout's end of frame and a frame more.
  EXPECT_NEAR(t.shown, 0.5 + 3 * kFrame, 1.5 * kFrame);
  // Each block starts a third of a second after the one before it: at 0, 0.333 and 0.666 s from
  // the showing.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(t.slideStart[i], t.shown + i * 0.333, 1.5 * kFrame) << i;
  EXPECT_NEAR(t.gone - t.shown, 3.33, 2.5 * kFrame);
  ASSERT_TRUE(popup->_relationshipIcon->GetSprite());  // the atlas's gain picture
  EXPECT_EQ(popup->_relationshipIcon->GetSprite(), popup->_relationshipSprites.at(0));
}

// One World serves all three requests. Each Record runs until its popup is gone, so the next
// request starts a new showing.
TEST(ChoiceFeedbackPopup, OnlyChangedBlocksSlideAndALossShowsTheLossPicture) {
  World world;
  {
    auto popup = world.Request(0, 155, 3, -2);
    ASSERT_TRUE(popup);
    auto t = Timeline::Record(world, popup);
    EXPECT_FALSE(t.everActive[0]);
    EXPECT_TRUE(t.everActive[1] && t.everActive[2]);
    EXPECT_NEAR(t.slideStart[2] - t.slideStart[1], 0.333, 1.5 * kFrame);
    // The showing lasts about 2.667 s for one block and a third of a second more for each further
    // one: 3.0 s for two, 3.33 s for three.
    EXPECT_NEAR(t.gone - t.shown, 3.0, 2.5 * kFrame);
  }
  {
    auto popup = world.Request(-8, 155, 0, 0);
    ASSERT_TRUE(popup);
    auto t = Timeline::Record(world, popup);
    EXPECT_EQ(t.texts[0], "-5%");
    EXPECT_EQ(popup->_relationshipIcon->GetSprite(), popup->_relationshipSprites.at(1));
  }
  {
    // Nothing changed: disposed without showing.
    auto popup = world.Request(0, 155, 0, 0);
    ASSERT_TRUE(popup);
    auto t = Timeline::Record(world, popup);
    EXPECT_LT(t.shown, 0);
    EXPECT_NEAR(t.gone, 0.5 + 2 * kFrame, 1.5 * kFrame);
  }
}

TEST(ChoiceFeedbackPopup, TheGateDisposesThePopupAtOnceOutsideAReplayInPlay) {
  struct Case {
    const char* what;
    bool newGamePlus;
    SceneEnum scene;
    std::vector<ActiveStateEnum> states;
    bool debug;
    bool shows;
  } cases[] = {
      {"a replay in play", true, SceneEnum::GamePlay, {}, false, true},
      {"no new game plus", false, SceneEnum::GamePlay, {}, false, false},
      {"not in play", true, SceneEnum::MainMenu, {}, false, false},
      {"the map open", true, SceneEnum::GamePlay, {ActiveStateEnum::Map}, false, false},
      {"the result open", true, SceneEnum::GamePlay, {ActiveStateEnum::Result}, false, false},
      {"another state is no bar", true, SceneEnum::GamePlay, {ActiveStateEnum::Setting}, false, true},
      {"the debug flag opens it", false, SceneEnum::MainMenu, {ActiveStateEnum::Map}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    world.record->Data->HasNewGamePlus = c.newGamePlus;
    GameManager::Instance()->CurrentScene = c.scene;
    // Replaces the whole list of states, so each case starts with exactly the states it names.
    GamePlayManager::Instance()->GameState->ActiveStates = c.states;
    DebugManager::Instance()->ForceEnableChoiceFeedback = c.debug;
    auto popup = world.Request(8, 155, 0, 0);
    ASSERT_TRUE(popup);
    // One frame is enough to tell the cases apart: a refused popup is already gone, while an
    // accepted one is still in its 0.5 s wait.
    world.Tick();
    EXPECT_EQ(World::Gone(popup), !c.shows);
    EXPECT_EQ(world.pools.Open("UIChoiceFeedbackPopup"), c.shows ? 1 : 0);
  }
}

// The second request comes inside the first one's 0.5 s wait. Its relationship diff of 0 replaces
// the 8, so that block never appears and the showing has the length of a single block.
TEST(ChoiceFeedbackPopup, TwoRequestsApartGiveOneShowingWithTheSecondDiffs) {
  World world;
  auto first = world.Request(8, 155, 0, 0);
  world.Run(0.2);
  auto second = world.Request(0, 155, 5, 0);
  EXPECT_EQ(first, second);
  auto t = Timeline::Record(world, first);
  EXPECT_FALSE(t.everActive[0]);
  EXPECT_EQ(t.texts[1], "+5");
  EXPECT_NEAR(t.gone - t.shown, 2.667, 2.5 * kFrame);
  EXPECT_EQ(world.pools.Open("UIChoiceFeedbackPopup"), 0);
}

TEST(ChoiceFeedbackPopup, ARequestWhileTheMapIsOpenEndsTheShowingUnderWay) {
  World world;
  auto popup = world.Request(8, 155, 3, -2);
  // Past the 0.5 s wait and well before the end of the showing, so tweens are playing when the map
  // opens.
  world.Run(1.5);
  ASSERT_FALSE(World::Gone(popup));
  ASSERT_GT(Tweens::PlayingCount(), 0u);
  GamePlayManager::Instance()->GameState->AddState(ActiveStateEnum::Map);
  // The gate refuses this request because of the map, and the refusal disposes the popup that is
  // already showing.
  EXPECT_EQ(world.Request(0, 155, 1, 0), popup);
  world.Tick();
  EXPECT_TRUE(World::Gone(popup));
  // Longer than the rest of the showing would have taken, so a tween still waiting to start would
  // have had its turn.
  world.Run(4);
  EXPECT_EQ(Tweens::PlayingCount(), 0u);
  EXPECT_EQ(world.log.Count(LogLevel::Error), 0);
}

TEST(ChoiceFeedbackPopup, ADisposeMidSlideLeavesNothingRunning) {
  World world;
  auto popup = world.Request(8, 155, 3, -2);
  world.Run(0.5 + 3 * kFrame + 0.2);  // the first block is sliding in, the others wait their turn
  ASSERT_GT(Tweens::PlayingCount(), 0u);
  // Taken before the destruction so that the block's position can still be read afterwards. Its
  // slide was due about 0.67 s after the showing, and the popup is destroyed at about 0.2 s.
  auto brain = popup->_brainParent;
  const float brainX = brain->AnchoredPosition().x;
  GameObject::Destroy(popup->OwnerRef());
  world.Run(5);
  EXPECT_TRUE(World::Gone(popup));
  EXPECT_EQ(Tweens::PlayingCount(), 0u);
  EXPECT_EQ(brain->AnchoredPosition().x, brainX);  // its slide never started
  EXPECT_EQ(world.log.Count(LogLevel::Error), 0);
  // The next request takes a fresh popup.
  auto next = world.Request(0, 155, 1, 0);
  ASSERT_TRUE(next);
  EXPECT_NE(next, popup);
}

// The line between shown and hidden lies between 0.1618, which still counts as hidden, and 0.17.
TEST(ChoiceFeedbackPopup, TheTopPaddingFollowsTheFlowchartButtonsVisibility) {
  struct Case {
    const char* what;
    bool buttons;
    float alpha;
    float padding;
  } cases[] = {
      {"no flowchart buttons", false, 0, 0},
      {"the buttons shown", true, 1, 275},
      {"the buttons just above the line", true, 0.17f, 275},
      {"the buttons hidden", true, 0.1618f, 120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    Ref<UIOpenTimeline> buttons;
    if (c.buttons) {
      auto object = GameObject::Create("UIOpenTimeline");
      object->AddComponent<RectTransform>();
      object->AddComponent<Canvas>();
      object->AddComponent<CanvasGroup>();
      buttons = object->AddComponent<UIOpenTimeline>();
      world.Tick();
    }
    auto popup = world.Request(8, 155, 0, 0);
    world.Run(0.5 - kFrame);
    // Set one frame before the 0.5 s wait ends, so the padding has to follow the opacity at the
    // showing, not at the request. The three frames after it let the layout be set.
    if (buttons) buttons->CanvasGroup()->SetAlpha(c.alpha);
    world.Run(3 * kFrame);
    EXPECT_EQ(popup->_choiceFeedbackLayoutGroup->padding.top, c.padding);
  }
}

// The model runs into the same null instance through its own call, and must log a warning and
// carry on instead of using it.
TEST(ChoiceFeedbackPopup, WithoutAPoolThereIsNoPopupAndTheModelSkipsWithAWarning) {
  World world(false);
  EXPECT_FALSE(UIChoiceFeedbackPopup::Instance());
  auto object = GameObject::Create("PlayerStatusModel");
  auto model = object->AddComponent<PlayerStatusModel>();
  model->SyncTempChoiceDataFromLuaDatabase("Teyra_Prologue_S2");
  EXPECT_TRUE(world.log.Contains(LogLevel::Warning, "no choice-feedback popup"));
}

}  // namespace
