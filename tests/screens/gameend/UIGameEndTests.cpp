// The game-end screen: its detail text as the screen opener sets it, on the shipped string table,
// and its life over the story's moments.
#include "core/events/SoundEvents.h"
#include "engine/localization/Localization.h"
#include "screens/gameend/UIGameEnd.h"
#include "tests/screens/result/ResultFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedUIPools.h"

#include <gtest/gtest.h>

#include <string>

using namespace Halfday;

namespace {

TEST(UIGameEndTest, TheReferenceSetsHidesOrNamesTheDetailText) {
  TestSupport::LogCapture log;
  TestSupport::ShippedUIPools ui;
  ui.LoadUI();
  auto screen = ui.Pools->Get("UIGameEnd");
  ASSERT_TRUE(screen);
  auto gameEnd = screen->GetComponent<UIGameEnd>();
  ASSERT_TRUE(gameEnd);
  ASSERT_TRUE(gameEnd->_detailTxt);

  struct Row {
    std::string Reference;
    bool Shown;
    std::string Text;
  };
  // In this order on one screen: a hidden detail text comes back with the next reference.
  const Row rows[] = {
      {"stxt_Popup_Confirm", true, "Confirm"},
      {"", false, ""},
      {"stxt_Popup_Cancel", true, "Cancel"},
      {"stxt_no_such_entry", true, "stxt_no_such_entry"},  // a missing entry shows its key
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("reference '" + row.Reference + "'");
    gameEnd->SetStringReference(row.Reference);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "SetStringReference " + row.Reference));
    EXPECT_EQ(gameEnd->_detailTxt->Owner().ActiveSelf(), row.Shown);
    EXPECT_EQ(gameEnd->_detailTxt->GetText(), row.Text);
  }
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "stxt_no_such_entry"));

  // The text follows a language change; after an empty reference it no longer does.
  auto& localization = Engine::Localization::LocalizationSystem::Current();
  gameEnd->SetStringReference("stxt_Popup_Confirm");
  ASSERT_TRUE(localization.SetSelectedLocale(1));
  EXPECT_EQ(gameEnd->_detailTxt->GetText(), "ยืนยัน");
  gameEnd->SetStringReference("");
  ASSERT_TRUE(localization.SetSelectedLocale(0));
  EXPECT_EQ(gameEnd->_detailTxt->GetText(), "");
}

}  // namespace

// The screen as the story opens it over real Lua: picture, state, delayed choices and one exit.
namespace {

using ResultTests::ResultScene;
using ResultTests::Value;

class GameEndFlowTest : public TestSupport::StoryTest {};

Engine::Ref<UIGameEnd> OpenedScreen(ResultScene& scene, const std::string& name) {
  for (auto& child : scene.Pools->Root(RootName::UI)->Children())
    if (child->Name() == name && !child->IsDestroyed() && child->ActiveSelf()) return child->GetComponent<UIGameEnd>();
  return nullptr;
}

bool HasState(ResultScene& scene, ActiveStateEnum state) {
  auto& states = scene.Manager->GameState->ActiveStates;
  return std::find(states.begin(), states.end(), state) != states.end();
}

// The picture is a sprite of the screen's atlas; a missing one is named and the template's stays.
TEST_F(GameEndFlowTest, TheClipChoosesThePicture) {
  TestSupport::LogCapture log;
  ResultScene scene(_data, {.NullUI = true});
  struct Row {
    std::string clip;
    std::string redSprite;  // what the screen's data names its red picture
    std::string shown;      // the sprite shown, empty: the template's plain picture
  };
  const Row rows[] = {
      {"Teyra_Prologue_S5_C1", "Red", "White"},
      {"Teyra_Event4_S1", "Red", "Red"},
      {"", "Red", ""},  // no clip: the template's picture
      {"Teyra_Event4_S1", "Crimson", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.clip + " " + row.redSprite);
    scene.Write({{Value::Variable, "Clip", "", row.clip}});
    GamePlayEvents::OnGameOver().OnNext("");
    auto screen = OpenedScreen(scene, "UIGameOver");
    ASSERT_TRUE(screen);
    screen->redImage = row.redSprite;
    scene.Tick();
    auto sprite = screen->_imageShow->GetSprite();
    EXPECT_EQ(sprite ? sprite->name : "", row.shown);
    screen->Dispose();
    scene.Tick();
  }
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "'Crimson' of atlas 'GameEndPictures'"));
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
}

// Either choice stops the music and leaves once; the other choice and a second press do nothing.
TEST_F(GameEndFlowTest, ChoicesComeAfterThreeSecondsAndOnlyTheFirstPressCounts) {
  struct Row {
    std::string screen, reference, choice;
    std::vector<std::string> published;
  };
  const std::vector<Row> rows = {
      {"UIGameEnd", "stxt_Popup_Confirm", "PlayAgain", {"OnPlayAgain", "OnMusicStop"}},
      {"UIGameOver", "", "ToMainMenu", {"OnPlayAgainWithMainMenu", "OnToMainMenu", "OnMusicStop"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.screen + " " + row.choice);
    std::filesystem::remove_all(_data);
    ResultScene scene(_data);
    std::vector<std::string> published;
    Engine::DisposableList watch;
    auto note = [&](const char* name) { return [&published, name](auto&&...) { published.push_back(name); }; };
    watch.Add(GamePlayEvents::OnPlayAgain().Subscribe(note("OnPlayAgain")));
    watch.Add(GamePlayEvents::OnPlayAgainWithMainMenu().Subscribe(note("OnPlayAgainWithMainMenu")));
    watch.Add(GamePlayEvents::OnToMainMenu().Subscribe(note("OnToMainMenu")));
    watch.Add(SoundEvents::OnMusicStop().Subscribe(note("OnMusicStop")));

    if (row.screen == "UIGameEnd") GamePlayEvents::OnGameEnd().OnNext(row.reference);
    else GamePlayEvents::OnGameOver().OnNext(row.reference);
    auto screen = OpenedScreen(scene, row.screen);
    ASSERT_TRUE(screen);
    scene.Tick();
    EXPECT_TRUE(HasState(scene, ActiveStateEnum::GameOver));
    for (auto& vfx : {screen->_vfx1, screen->_vfx2}) {
      ASSERT_TRUE(vfx);
      EXPECT_TRUE(vfx->IsPlaying());
      EXPECT_EQ(vfx->ReceivedEvents(), std::vector<std::string>{"OnPlay"});
    }
    // An empty reference hides only the detail text.
    EXPECT_EQ(screen->_detailTxt->Owner().ActiveSelf(), !row.reference.empty());
    scene.For(2.9);
    EXPECT_FALSE(screen->_choiceObject->ActiveInHierarchy());
    scene.For(0.2);
    ASSERT_TRUE(screen->_choiceObject->ActiveInHierarchy());

    scene.Manager->GameState->UpdateGameState(GameStateEnum::GameOver);
    if (row.choice == "PlayAgain") screen->PlayAgain();
    else screen->ToMainMenu();
    screen->PlayAgain();
    screen->ToMainMenu();
    EXPECT_EQ(published, row.published);
    EXPECT_EQ(scene.Manager->GameState->CurrentGameState,
              row.choice == "PlayAgain" ? GameStateEnum::Resume : GameStateEnum::GameOver);
    EXPECT_FALSE(HasState(scene, ActiveStateEnum::GameOver));
    EXPECT_FALSE(screen->_vfx1->IsPlaying());
    EXPECT_FALSE(screen->_vfx2->IsPlaying());
    scene.Tick();
    EXPECT_FALSE(Engine::Alive(screen));
    watch.Clear();
  }
}

// Destroyed before its choices show (a scene change): no later write reaches it.
TEST_F(GameEndFlowTest, NothingIsWrittenAfterDestruction) {
  TestSupport::LogCapture log;
  ResultScene scene(_data);
  GamePlayEvents::OnGameEnd().OnNext("stxt_Popup_Confirm");
  auto screen = OpenedScreen(scene, "UIGameEnd");
  ASSERT_TRUE(screen);
  std::weak_ptr<Engine::Text> detail = screen->_detailTxt;
  scene.For(1.0);
  Engine::GameObject::Destroy(screen->OwnerRef());
  scene.Tick();
  ASSERT_TRUE(Engine::Localization::LocalizationSystem::Current().SetSelectedLocale(1));
  scene.For(4.0);
  if (auto text = detail.lock()) {
    EXPECT_EQ(text->GetText(), "Confirm");
  }
  EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, ""));
}

}  // namespace
