/*
 * Checks how GameSignal turns event data into separate streams and how GameController reacts to
 * streams sent by others. SignalLog subscribes to the outgoing streams and writes each value down
 * as a line of text, so one comparison covers both what was published and in which order. The
 * controller tests work the other way round: they send a language, clip or flowchart signal and
 * then read the subtitle text and the voice. Both fixtures need a runtime before any object is
 * created, and the controller also needs its text and voice before its first frame.
 */
#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/kernel/Runtime.h"
#include "engine/reactive/Disposable.h"
#include "engine/ui/Text.h"
#include "story/flow/GameDialog.h"
#include "story/signals/GameController.h"
#include "story/signals/GameSignal.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Halfday;
using Engine::LogLevel;

// What the three streams publish, in order: "money 50", "hp -10", "relationship Teyra 5".
class SignalLog {
 public:
  // The handlers hold a pointer to this log, so it must stay where it was built while they are
  // subscribed.
  SignalLog() {
    GameSignal::OnUpdateMoney().Subscribe([this](int v) { heard.push_back("money " + std::to_string(v)); }).AddTo(_subs);
    GameSignal::OnUpdateHP().Subscribe([this](int v) { heard.push_back("hp " + std::to_string(v)); }).AddTo(_subs);
    GameSignal::OnUpdateRelationship()
        .Subscribe([this](const RelationshipUpdateData& d) {
          heard.push_back("relationship " + d.CharacterName + " " + std::to_string(d.Relationship));
        })
        .AddTo(_subs);
    // The change to the result goes into the same list, so its place among the other values is
    // checked too.
    GameSignal::OnGotoGameResult().Subscribe([this](Engine::Unit) { heard.push_back("result"); }).AddTo(_subs);
  }
  std::vector<std::string> heard;

 private:
  // Declared after heard and so destroyed before it: the list the handlers write to outlives this
  // holder.
  Engine::DisposableList _subs;
};

// The order of the members matters: the runtime is up before the signal's object is created, and
// the log of signals, built last, is the first to go.
class GameSignalTest : public ::testing::Test {
 protected:
  Engine::Runtime runtime;
  TestSupport::LogCapture log;
  Engine::Ref<GameSignal> signal = Engine::GameObject::Create("GameSignal")->AddComponent<GameSignal>();
  SignalLog signals;
};

// Each part of an event carries its own invoked flag, and a part whose flag is off publishes
// nothing even though its values are filled in.
TEST_F(GameSignalTest, AnEventPublishesMoneyThenHPThenTheRelationshipForTheInvokedParts) {
  struct Case {
    std::string Name;
    bool Inventory;
    bool Relationship;
    std::vector<std::string> Heard;
  };
  const std::vector<Case> cases{
      {"both", true, true, {"money 50", "hp -10", "relationship Teyra 5"}},
      {"inventory only", true, false, {"money 50", "hp -10"}},
      {"relationship only", false, true, {"relationship Teyra 5"}},
      {"neither", false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    signals.heard.clear();
    // The inventory part lists HP before money, the reverse of the publishing order: -10 is heard
    // second as "hp -10" and 50 first as "money 50".
    GameEventData data{"Event " + c.Name, {c.Inventory, -10, 50}, {c.Relationship, CharacterEnum::Teyra, 5}, {}};
    signal->UpdateGameEventData(data);
    EXPECT_EQ(signals.heard, c.Heard);
    // Stored whatever was published.
    EXPECT_EQ(signal->CurrentGameEventData(), data);
  }
  // The log is not cleared between cases, so the lines written by the first two are still there
  // after the loop.
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Updatemoney 50"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "UpdateHP -10"));
}

TEST_F(GameSignalTest, EveryCharacterIsPublishedByItsMemberNameAndAValueOutsideTheEnumerationByNoName) {
  const std::vector<std::pair<int, std::string>> cases{{0, "Teyra"}, {1, "Volmarin"}, {2, "Ossic"}, {3, "Daska"},
                                                       {4, "Mireva"}, {5, "Main"},    {6, "Orvel"}};
  for (const auto& [value, name] : cases) {
    signals.heard.clear();
    // The relationship part is passed by itself, with its flag on, so no money or HP line can
    // appear.
    signal->UpdateRelationship({true, static_cast<CharacterEnum>(value), 2});
    EXPECT_EQ(signals.heard, std::vector<std::string>{"relationship " + name + " 2"});
  }
  // Must come before the next loop, which provokes warnings on purpose.
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  // The values just past either end of 0 to 6. The signal still goes out, with an empty name,
  // which leaves two spaces in the heard line, and the warning carries the number.
  for (int outside : {7, -1}) {
    signals.heard.clear();
    signal->UpdateRelationship({true, static_cast<CharacterEnum>(outside), 2});
    EXPECT_EQ(signals.heard, std::vector<std::string>{"relationship  2"});
    EXPECT_TRUE(log.Contains(LogLevel::Warning, std::to_string(outside)));
  }
}

TEST_F(GameSignalTest, TheDirectOperationsPublishTheirOwnStream) {
  signal->GotoGameResult();
  // This overload takes a finished name and amount instead of an enumeration value, and both
  // arrive unchanged.
  signal->UpdateRelationShip({"Mireva", -3});
  EXPECT_EQ(signals.heard, (std::vector<std::string>{"result", "relationship Mireva -3"}));
}

class GameControllerTest : public ::testing::Test {
 protected:
  Engine::Runtime runtime;
  // The output is built on a reference to the mixer, so the mixer has to be declared first.
  std::unique_ptr<Engine::AudioMixer> mixer = Engine::AudioMixer::CreateGameMixer();
  Engine::NullAudioOutput output{*mixer};
  Engine::Ref<Engine::Text> subtitle = Engine::GameObject::Create("Subtitle")->AddComponent<Engine::Text>();
  Engine::Ref<Engine::AudioSource> voice = Engine::GameObject::Create("Voice")->AddComponent<Engine::AudioSource>();
  Engine::Ref<GameController> controller;

  void SetUp() override {
    auto object = Engine::GameObject::Create("GameController");
    // The object stays inactive while the controller is added and given its text and voice, so it
    // becomes active with both in place; the tick then gives it its first frame.
    object->SetActive(false);
    controller = object->AddComponent<GameController>();
    controller->SetSubtitleText(subtitle);
    controller->SetAudioSource(voice);
    object->SetActive(true);
    runtime.Tick();
  }
  // The callers do not tick the runtime afterwards, so a voice found stopped was stopped within
  // the signal itself.
  void Speak() {
    voice->SetClip(Engine::AudioClip::FromSamples("line", std::vector<float>(96000, 0.1f)));
    voice->Play();
  }
};

// Only Thai differs in play, 56 against 48. The flowchart rows include Thai as well, to show that
// 42 wins over the language.
TEST_F(GameControllerTest, TheFontSizeFollowsTheLanguageAndIs42InTheFlowchart) {
  struct Case {
    SceneEnum Scene;
    LanguageEnum Language;
    int Size;
  };
  const std::vector<Case> cases{
      {SceneEnum::GamePlay, LanguageEnum::TH, 56},        {SceneEnum::GamePlay, LanguageEnum::EN, 48},
      {SceneEnum::GamePlay, LanguageEnum::ZHHANS, 48},    {SceneEnum::GamePlay, LanguageEnum::ZHANT, 48},
      {SceneEnum::GameTimeline, LanguageEnum::TH, 42},    {SceneEnum::GameTimeline, LanguageEnum::EN, 42},
      {SceneEnum::GameTimeline, LanguageEnum::ZHHANS, 42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.Scene)) + " " + std::to_string(int(c.Language)));
    // Set before the language goes out, because that signal is what makes the controller work out
    // the size, from scene and language together.
    GameManager::Instance()->CurrentScene = c.Scene;
    GamePlayEvents::OnAudioLanguageChanged().OnNext(c.Language);
    EXPECT_EQ(subtitle->FontSize(), c.Size);
  }
  // With no stored settings the first frame took English in the gameplay scene's default.
  EXPECT_TRUE(controller->ReverseVertexSorting());
}

TEST_F(GameControllerTest, AClipChangeClearsTheLineAndStopsTheVoice) {
  // Four ways to the same result. A name that matches no branch below would send nothing, and the
  // checks would then fail on the "Hello" still showing.
  for (const std::string change :
       {"OnSelectTimeline", "OnTimelineChanged", "OnSelectVideoTimeline in the flowchart", "disable"}) {
    SCOPED_TRACE(change);
    subtitle->SetText("Hello");
    Speak();
    int told = 0;
    auto sub = controller->OnSubtitleChanged.Subscribe([&](Engine::Unit) { ++told; });
    if (change == "OnSelectTimeline") GameDialog::OnSelectTimeline().OnNext("Teyra_Event4_S1");
    if (change == "OnTimelineChanged") GamePlayEvents::OnTimelineChanged().OnNext("Teyra_Event4_S1");
    if (change == "disable") controller->SetEnabled(false);
    if (change.starts_with("OnSelectVideoTimeline")) {
      GameManager::Instance()->CurrentScene = SceneEnum::GameTimeline;
      // The subtitle is hidden first to show that a selection in the flowchart also switches its
      // object back on.
      subtitle->Owner().SetActive(false);
      GamePlayEvents::OnSelectVideoTimeline().OnNext("Teyra_Event4_S1");
      EXPECT_TRUE(subtitle->Owner().ActiveSelf());
    }
    EXPECT_EQ(subtitle->GetText(), "");
    EXPECT_FALSE(voice->IsPlaying());
    // Exactly one notice for each change; a second clearing that announced itself again would fail
    // here.
    EXPECT_EQ(told, 1);
    // The handler refers to told, which lives for one round only, so it is dropped before the
    // controller is switched on again.
    sub.Dispose();
    controller->SetEnabled(true);
  }
}

// The counterpart of the flowchart round above: the same signal, with only the scene different,
// must leave both line and voice alone.
TEST_F(GameControllerTest, OutsideTheFlowchartAVideoTimelineSelectionChangesNothing) {
  GameManager::Instance()->CurrentScene = SceneEnum::GamePlay;
  subtitle->SetText("Hello");
  Speak();
  GamePlayEvents::OnSelectVideoTimeline().OnNext("Teyra_Event4_S1");
  EXPECT_EQ(subtitle->GetText(), "Hello");
  EXPECT_TRUE(voice->IsPlaying());
}

TEST_F(GameControllerTest, OpeningAndClosingTheFlowchartRestoresTheLineButNotTheVoice) {
  subtitle->SetText("The night is long.");
  Speak();
  GamePlayEvents::OnOpenGameTimeline().OnNext();
  EXPECT_EQ(subtitle->GetText(), "");
  EXPECT_FALSE(voice->IsPlaying());
  // The line is kept aside before the text is cleared, which is what closing the flowchart puts
  // back.
  EXPECT_EQ(controller->CachedSubtitle(), "The night is long.");
  GamePlayEvents::OnCloseGameTimeline().OnNext();
  EXPECT_EQ(subtitle->GetText(), "The night is long.");
  EXPECT_FALSE(voice->IsPlaying());
}

}  // namespace
