// The result screen on the virtual clock over real Lua: its waits, the counters, the cards, the
// reset against the end-of-day commit, leaving by Next, and a screen destroyed mid-animation.
#include "engine/kernel/SceneData.h"
#include "engine/tween/Tweens.h"
#include "screens/result/RelationshipText.h"
#include "tests/screens/result/ResultFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Halfday;
using ResultTests::ResultScene;
using ResultTests::Value;

namespace {

constexpr double kTolerance = 0.03;  // three frames of the fixture's clock

class ResultScreenTest : public TestSupport::StoryTest {};

Engine::Ref<UIGameResult> ScreenOf(const Engine::Ref<GameResultController>& controller) {
  return controller->GetComponent<UIGameResult>();
}

TEST(RelationshipTextTest, SharesAreWholePerCentWithHalvesToEven) {
  struct Row {
    double value;
    int rounded;
  };
  for (const Row& row : std::vector<Row>{{12.5, 12}, {13.5, 14}, {-12.5, -12}, {-13.5, -14}, {0.5, 0}, {2.5, 2},
                                         {13.33, 13}, {3.23, 3}, {-6.45, -6}, {0.49, 0}})
    EXPECT_EQ(RoundHalfToEven(row.value), row.rounded) << row.value;

  struct Text {
    int change;
    float value, max;
    std::string shown;
  };
  for (const Text& row : std::vector<Text>{
           {10, 20, 75, " +13%\n 27%"},    // Daska's shorter scale
           {5, 0, 155, " +3%\n 0%"},       // 3.23 rounds down
           {-10, 50, 155, " -6%\n 32%"},   // a loss keeps its sign
           {0, 30, 75, " 40%"},            // no first line once the change is shown
           {1, 155, 155, " +1%\n 100%"},   // 0.65 rounds up
           {0, 9.375f, 75, " 12%"},        // exactly 12.5: to the even neighbour
       })
    EXPECT_EQ(RelationshipText(row.change, row.value, row.max), row.shown) << row.change << " " << row.value;
}

// Which wait the screen takes: the counters start, and the reset follows 0.1 s later.
TEST_F(ResultScreenTest, TheWaitIsLongOnlyWhenAFoundCharacterChanged) {
  struct Row {
    std::string name;
    std::vector<Value> story;
    bool force;
    double wait;
  };
  const std::vector<Row> rows = {
      {"no change", {}, false, 1.618},
      {"a found character's change", {{Value::Actor, "Teyra", "TempRelationship", 5}}, false, 5},
      {"a loss counts too", {{Value::Actor, "Teyra", "TempRelationship", -3}}, false, 5},
      {"forced short", {{Value::Actor, "Teyra", "TempRelationship", 5}}, true, 1.618},
      {"a change of someone not found",
       {{Value::Actor, "Volmarin", "TempRelationship", 8}, {Value::Actor, "Volmarin", "IsFound", false}}, false, 1.618},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(_data);
    ResultScene scene(_data);
    scene.Write(row.story);
    Engine::Ref<GameResultController> controller;
    if (row.force) {
      // Scene data sets the flag before the screen wakes.
      auto forced = Engine::LoadTemplate("GameResultCanvas");
      ASSERT_TRUE(forced);
      forced->GetComponent<GameResultController>()->_forceSkipDelay = true;
      controller = Engine::Instantiate(forced, scene.Pools->Root(RootName::UI))->GetComponent<GameResultController>();
      scene.opened = scene.Now();
    } else {
      controller = scene.Open();
    }
    ASSERT_TRUE(controller);
    auto screen = ScreenOf(controller);
    ASSERT_TRUE(scene.Until([&] { return !screen->_brainTxt->GetText().empty(); }));
    EXPECT_NEAR(scene.Now() - scene.opened, row.wait, kTolerance);
    ASSERT_TRUE(scene.Until([&] { return !scene.resets.empty(); }));
    EXPECT_NEAR(scene.resets[0] - scene.opened, row.wait + 0.1, kTolerance);
    // Next waits a second more, then takes the focus.
    EXPECT_FALSE(screen->_nextButton->Interactable());
    ASSERT_TRUE(scene.Until([&] { return screen->_nextButton->Interactable(); }));
    EXPECT_NEAR(scene.Now() - scene.opened, row.wait + 1.1, kTolerance);
    EXPECT_EQ(scene.resets.size(), 1u);
  }
}

// Counters run from the committed values to the totals, which are not limited; a loss shows "0".
// On the short path the screen's reset comes before the day's end: the gains are committed
// first, once, and the later end of day changes nothing.
TEST_F(ResultScreenTest, CountersShowTheTotalsAndTheEarlyResetKeepsTheGains) {
  ResultScene scene(_data);
  scene.Write({{Value::Item, "Brain", "", 240},
               {Value::Item, "TempBrain", "", 30},
               {Value::Item, "Sense", "", 50},
               {Value::Item, "TempSense", "", -20}});
  auto controller = scene.Open();
  ASSERT_TRUE(controller);
  auto screen = ScreenOf(controller);
  ASSERT_TRUE(scene.Until([&] { return !screen->_brainTxt->GetText().empty(); }));
  EXPECT_EQ(screen->_brainTxt->GetText(), "240");
  EXPECT_EQ(screen->_tempBrainTxt->GetText(), " + 30");
  EXPECT_EQ(screen->_senseTxt->GetText(), "50");
  EXPECT_EQ(screen->_TempSenseTxt->GetText(), "0");

  // The reset at 1.718 s commits first: the store holds the limited sum and no gains.
  ASSERT_TRUE(scene.Until([&] { return !scene.resets.empty(); }));
  EXPECT_LT(scene.resets[0] - scene.opened, 2.0);
  EXPECT_EQ(scene.Item("Brain"), 250);
  EXPECT_EQ(scene.Item("Sense"), 30);
  EXPECT_EQ(scene.Item("TempBrain"), 0);
  EXPECT_EQ(scene.Item("TempSense"), 0);
  scene.For(2.0 - (scene.Now() - scene.opened));
  GamePlayEvents::OnEndOfDay().OnNext({});  // as the story publishes it, 2 s after the opening
  EXPECT_EQ(scene.Item("Brain"), 250);
  EXPECT_EQ(scene.Item("Sense"), 30);

  // The counters were read before the commit and end on the unlimited totals.
  scene.For(3.0);
  EXPECT_EQ(screen->_brainTxt->GetText(), "270");
  EXPECT_EQ(screen->_senseTxt->GetText(), "30");
  EXPECT_EQ(screen->_tempBrainTxt->GetText(), "0");
  EXPECT_EQ(screen->_tempBrainTxt->GetColor().a, 0.0f);  // faded out after its count
  // Both blocks were faded in child by child.
  for (auto& [block, shown] : controller->showStatus) {
    EXPECT_TRUE(block->ActiveSelf());
    for (auto& child : block->Children()) EXPECT_EQ(child->GetComponent<Engine::CanvasGroup>()->Alpha(), 1.0f);
  }
}

// One card per found character in the table's order; the change animates onto the slider.
TEST_F(ResultScreenTest, CardsShowTheChangeAndSettleOnTheNewValue) {
  ResultScene scene(_data);
  scene.Manager->ActorDictionary.push_back({7, "Nobody"});  // not in the database: no card
  scene.Write({{Value::Actor, "Teyra", "Relationship", 10},
               {Value::Actor, "Teyra", "TempRelationship", -5},
               {Value::Actor, "Daska", "Relationship", 20},
               {Value::Actor, "Daska", "TempRelationship", 10},
               {Value::Actor, "Daska", "IsFound", true},
               {Value::Actor, "Ossic", "IsFound", false},
               {Value::Actor, "Volmarin", "IsFound", false},
               {Value::Actor, "Mireva", "IsFound", false},
               {Value::Actor, "Main", "IsFound", false}});
  ASSERT_TRUE(scene.Open());
  auto cards = scene.Cards();
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0]->Actor(), "Teyra");
  EXPECT_EQ(cards[1]->Actor(), "Daska");

  struct Expect {
    std::string before, after;
    Engine::Color colour;
    float slider, max;
  };
  const Expect expected[] = {
      {" -3%\n 6%", " 3%", {1, 1, 0, 1}, 5, 155},
      {" +13%\n 27%", " 40%", {1, 0, 0, 1}, 30, 75},
  };
  for (std::size_t i = 0; i < cards.size(); ++i) {
    auto view = cards[i]->GetComponent<CharacterUIContent>();
    EXPECT_EQ(view->_relationshipTxt->GetText(), expected[i].before) << cards[i]->Actor();
    EXPECT_EQ(view->_relationSlider->MaxValue(), expected[i].max);
    EXPECT_EQ(view->_nameTxt->GetText(), cards[i]->Actor());
  }
  // The heart beats faster while the card is busy.
  scene.For(1.5);
  auto daska = cards[1]->GetComponent<CharacterUIContent>();
  EXPECT_FLOAT_EQ(daska->_heartIcon->GetMaterial()->GetFloat("_Speed"), 1.618f);
  EXPECT_GT(cards[1]->Owner().LocalTransform().LocalScale.x, 1.0f);

  scene.For(5.0);
  for (std::size_t i = 0; i < cards.size(); ++i) {
    auto view = cards[i]->GetComponent<CharacterUIContent>();
    SCOPED_TRACE(cards[i]->Actor());
    EXPECT_EQ(cards[i]->TempRelationship(), 0);
    EXPECT_EQ(view->_relationshipTxt->GetText(), expected[i].after);
    EXPECT_EQ(view->_relationshipTxt->GetColor(), expected[i].colour);  // kept at 0
    EXPECT_FLOAT_EQ(view->_relationSlider->Value(), expected[i].slider);
    EXPECT_FLOAT_EQ(cards[i]->Owner().LocalTransform().LocalScale.x, 1.0f);
    EXPECT_FLOAT_EQ(view->_heartIcon->GetMaterial()->GetFloat("_Speed"), 1.0f);
  }
  // Each card beat on its own material.
  EXPECT_NE(cards[0]->GetComponent<CharacterUIContent>()->_heartIcon->GetMaterial(), daska->_heartIcon->GetMaterial());
}

// Next leaves once however often it is pressed: 0.5 s, the reset, one map, the state gone.
TEST_F(ResultScreenTest, NextPressedTwiceOpensOneMap) {
  ResultScene scene(_data);
  auto controller = scene.Open();
  ASSERT_TRUE(controller);
  auto screen = ScreenOf(controller);
  ASSERT_TRUE(scene.Until([&] { return screen->_nextButton->Interactable(); }));
  EXPECT_TRUE(scene.ResultState());
  auto resetsBefore = scene.resets.size();

  screen->_nextButton->onClick.Invoke();
  EXPECT_FALSE(screen->_nextButton->Interactable());
  double pressed = scene.Now();
  screen->_nextButton->onClick.Invoke();
  controller->GotoGameMap();
  ASSERT_TRUE(scene.Until([&] { return !scene.maps.empty(); }));
  EXPECT_NEAR(scene.maps[0] - pressed, 0.5, kTolerance);
  scene.For(2.0);
  EXPECT_EQ(scene.maps.size(), 1u);
  EXPECT_EQ(scene.OpenMaps(), 1);
  EXPECT_EQ(scene.resets.size(), resetsBefore + 1);
  EXPECT_TRUE(scene.mainMenus.empty());
  EXPECT_FALSE(scene.ResultState());
  EXPECT_FALSE(scene.Screen());
  EXPECT_FALSE(Engine::Alive(controller));
}

// At the end of a finished game Next stores the new-game-plus slot and goes to the main menu.
TEST_F(ResultScreenTest, NewGamePlusWritesSlotZeroAndReturnsToTheMainMenu) {
  ResultScene scene(_data);
  scene.Run.Save->SetSlotIndex(3);
  scene.Write({{Value::Variable, "IsNewGamePlus", "", true}, {Value::Item, "Brain", "", 120}});
  auto controller = scene.Open();
  ASSERT_TRUE(controller);
  auto screen = ScreenOf(controller);
  ASSERT_TRUE(scene.Until([&] { return screen->_nextButton->Interactable(); }));
  EXPECT_GT(scene.Ds().Watchers().Count(), 0u);
  EXPECT_FALSE(TestSupport::StoryRun::SlotFileHolds("Save0"));

  screen->_nextButton->onClick.Invoke();
  screen->_nextButton->onClick.Invoke();
  ASSERT_TRUE(scene.Until([&] { return !scene.mainMenus.empty(); }));
  scene.For(1.0);
  EXPECT_EQ(scene.mainMenus.size(), 1u);
  EXPECT_TRUE(scene.maps.empty());
  EXPECT_EQ(scene.Ds().Watchers().Count(), 0u);
  EXPECT_TRUE(TestSupport::StoryRun::SlotFileHolds("Save0"));
  EXPECT_EQ(scene.Run.Save->CurrentSlotIndex(), 3);
  EXPECT_FALSE(scene.ResultState());
  EXPECT_FALSE(scene.Screen());
}

// Destroyed while cards, counters and fades run: nothing of it runs on, nothing is logged.
TEST_F(ResultScreenTest, DestroyedMidAnimationEndsEverything) {
  for (double at : {0.5, 1.2, 5.3}) {
    SCOPED_TRACE(at);
    std::filesystem::remove_all(_data);
    TestSupport::LogCapture log;
    ResultScene scene(_data);
    scene.Write({{Value::Actor, "Teyra", "TempRelationship", 12},
                 {Value::Actor, "Daska", "TempRelationship", 4},
                 {Value::Actor, "Daska", "IsFound", true},
                 {Value::Item, "TempBrain", "", 9}});
    auto controller = scene.Open();
    ASSERT_TRUE(controller);
    scene.For(at);
    auto resets = scene.resets.size();
    Engine::GameObject::Destroy(scene.Screen());
    scene.For(10);
    EXPECT_FALSE(Engine::Alive(controller));
    EXPECT_EQ(scene.resets.size(), resets);
    EXPECT_EQ(Engine::Tweens::PlayingCount(), 0u);
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, ""));
  }
}

// Portraits come from the card's atlas by the database's names; a missing one is named.
TEST_F(ResultScreenTest, CardsShowTheDatabasePortraitsAndNameAMissingOne) {
  TestSupport::LogCapture log;
  auto database = ResultTests::DatabaseWithPortraits(_data / "db", {{"Teyra", "Portrait_Teyra"}, {"Daska", "Portrait_Nobody"}});
  ResultScene scene(_data, {.Database = database, .NullUI = true});
  scene.Write({{Value::Actor, "Daska", "IsFound", true}});
  auto controller = scene.Open();
  ASSERT_TRUE(controller);
  auto cards = scene.Cards();
  ASSERT_EQ(cards.size(), 2u);
  auto teyra = cards[0]->GetComponent<CharacterUIContent>()->_characterImage;
  auto daska = cards[1]->GetComponent<CharacterUIContent>()->_characterImage;
  ASSERT_TRUE(teyra->GetSprite());
  EXPECT_EQ(teyra->GetSprite()->name, "Portrait_Teyra");
  EXPECT_FALSE(daska->GetSprite());
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "'Portrait_Nobody' of atlas 'CharacterPortraits'"));
  auto screen = ScreenOf(controller);
  ASSERT_TRUE(scene.Until([&] { return screen->_nextButton->Interactable(); }));
}

// Missing parts are named in the log, and the screen still reaches Next and leaves.
TEST_F(ResultScreenTest, AMissingCardPoolOrNameIsNamedAndTheScreenStaysUsable) {
  ResultScene scene(_data);
  scene.Write({{Value::Actor, "Ossic", "IsFound", true}, {Value::Actor, "Ossic", "TempRelationship", 2}});
  auto controller = scene.Open();
  ASSERT_TRUE(controller);
  auto screen = ScreenOf(controller);
  auto cards = scene.Cards();
  ASSERT_FALSE(cards.empty());
  auto ossic = std::find_if(cards.begin(), cards.end(), [](auto& c) { return c->Actor() == "Ossic"; });
  ASSERT_NE(ossic, cards.end());
  // The string table has no name for Ossic: the card shows the key, and the log names it.
  EXPECT_EQ((*ossic)->GetComponent<CharacterUIContent>()->_nameTxt->GetText(), "stxt_Name_Ossic");
  EXPECT_TRUE(scene.Run.Runtime().Time().Time > 0);
  ASSERT_TRUE(scene.Until([&] { return screen->_nextButton->Interactable(); }));
  screen->_nextButton->onClick.Invoke();
  ASSERT_TRUE(scene.Until([&] { return !scene.maps.empty(); }));
  scene.For(0.1);

  // Without the card pool: an error naming it, no cards, the screen still leaves.
  TestSupport::LogCapture log;
  scene.Pools->RemoveObjectPool("CharacterUIContent");
  controller = scene.Open();
  ASSERT_TRUE(controller);
  screen = ScreenOf(controller);
  EXPECT_TRUE(scene.Cards().empty());
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "CharacterUIContent"));
  ASSERT_TRUE(scene.Until([&] { return screen->_nextButton->Interactable(); }));
  screen->_nextButton->onClick.Invoke();
  ASSERT_TRUE(scene.Until([&] { return scene.maps.size() == 2; }));
}

}  // namespace
