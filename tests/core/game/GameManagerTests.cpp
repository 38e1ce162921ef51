/*
 * Checks what GameManager does with a published voice language and with scene switches. A value on
 * OnAudioLanguageChanged passes through the manager to three places: the selected locale, the
 * dialogue system's language code and the manager's own OnLanguageChanged signal. The manager
 * listens only from its first frame, so most tests get it from StartedManager, which runs one
 * tick. The runtime must exist before the manager is asked for, and both end before the next test
 * because the event streams are shared.
 */
#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "engine/localization/DialogueLanguage.h"
#include "engine/localization/Localization.h"
#include "tests/core/persistence/RecordsFixture.h"

#include <gtest/gtest.h>

namespace {

using Engine::Localization::LocalizationSystem;
using Halfday::GameManager;
using Halfday::GamePlayEvents;
using Halfday::LanguageEnum;
using Halfday::SceneEnum;

// Stands in for the dialogue system.
struct FakeDialogueLanguage : Engine::Localization::DialogueLanguageSetter {
  // Keeps every code in the order of the calls, so a repeated or superfluous call shows as an
  // extra element.
  std::vector<std::string> codes;
  void SetLanguage(const std::string& code) override { codes.push_back(code); }
};

class GameManagerTest : public TestSupport::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    _runtime = std::make_unique<Engine::Runtime>(Options());
    Engine::Localization::SetDialogueLanguageSetter(_dialogue);
  }
  void TearDown() override {
    // The runtime goes first and takes the manager with it, so the base class cleans up when
    // nothing is running any more.
    _runtime.reset();
    RecordsTest::TearDown();
  }
  // The manager with its first frame run, counting its language-changed signals.
  Engine::Ref<GameManager> StartedManager() {
    auto manager = GameManager::Instance();
    // Subscribed before the tick, so a signal raised in the first frame would be counted as well.
    _changed.Add(manager->OnLanguageChanged.Subscribe([this] { ++_languageChanged; }));
    _runtime->Tick();
    return manager;
  }

  std::unique_ptr<Engine::Runtime> _runtime;
  std::shared_ptr<FakeDialogueLanguage> _dialogue = std::make_shared<FakeDialogueLanguage>();
  Engine::DisposableList _changed;
  int _languageChanged = 0;
};

TEST_F(GameManagerTest, EachPublishedVoiceLanguageSelectsItsLocaleAndDialogueLanguage) {
  auto manager = StartedManager();
  struct Case {
    LanguageEnum language;
    int locale;
    const char* code;
    const char* confirm;
  };
  // English comes last on purpose: locale 0 is also the starting one, so only after locale 3 does
  // selecting it prove a change.
  const Case cases[] = {{LanguageEnum::TH, 1, "th", "ยืนยัน"},
                        {LanguageEnum::ZHHANS, 2, "zh-hans", "确认"},
                        {LanguageEnum::ZHANT, 3, "zh-hant", "確認"},
                        {LanguageEnum::EN, 0, "en", "Confirm"}};
  Engine::Localization::LocalizedString confirm("GoogleLocalTable", "stxt_Popup_Confirm");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    int before = _languageChanged;
    // Emptied for each case, so the comparison below demands exactly one call with this case's
    // code.
    _dialogue->codes.clear();
    GamePlayEvents::OnAudioLanguageChanged().OnNext(c.language);
    EXPECT_EQ(LocalizationSystem::Current().SelectedLocaleIndex(), c.locale);
    EXPECT_EQ(_dialogue->codes, std::vector<std::string>{c.code});
    EXPECT_EQ(_languageChanged, before + 1);
    // The same string object is asked each time; its text has to follow the selected locale
    // without being created anew.
    EXPECT_EQ(confirm.GetLocalizedString(), c.confirm);
  }
}

TEST_F(GameManagerTest, ChangingTheVoiceSettingChangesTheShownTextAndTheDialogueLanguageTogether) {
  auto manager = StartedManager();  // placed first, as in the start-up scene
  auto records = TestSupport::PlaceRecords();
  Engine::Localization::LocalizedString message("GoogleLocalTable", "stxt_Popup_Cancel");
  std::vector<std::string> shown;
  auto sub = message.StringChanged([&](const std::string& text) { shown.push_back(text); });
  _runtime->Tick();  // the language holder announces the stored language
  // Announcing the stored English reaches the dialogue system once, but the text is not shown
  // again: the list checked below holds a single "Cancel".
  EXPECT_EQ(_dialogue->codes, std::vector<std::string>{"en"});

  // No event is published by the test. Writing the record is enough, and the next tick carries the
  // change to the manager.
  records.Localize->Data->AudioLanguage = LanguageEnum::TH;
  _runtime->Tick();
  EXPECT_EQ(shown, (std::vector<std::string>{"Cancel", "ยกเลิก"}));
  EXPECT_EQ(_dialogue->codes, (std::vector<std::string>{"en", "th"}));

  records.Localize->Data->TextLanguage = LanguageEnum::ZHANT;  // subtitles only
  _runtime->Tick();
  // Both lists stay at two elements, so the text language touches neither the locale nor the
  // dialogue language.
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(_dialogue->codes.size(), 2u);
}

TEST_F(GameManagerTest, ALanguagePublishedBeforeTheFirstFrameIsNotApplied) {
  // Instance alone does not make the manager listen. TH published now is lost and has to be
  // published again after the tick to select locale 1.
  auto manager = GameManager::Instance();
  GamePlayEvents::OnAudioLanguageChanged().OnNext(LanguageEnum::TH);
  EXPECT_EQ(LocalizationSystem::Current().SelectedLocaleIndex(), 0);
  EXPECT_TRUE(_dialogue->codes.empty());
  _runtime->Tick();
  GamePlayEvents::OnAudioLanguageChanged().OnNext(LanguageEnum::TH);
  EXPECT_EQ(LocalizationSystem::Current().SelectedLocaleIndex(), 1);
}

TEST_F(GameManagerTest, AValueThatIsNoLanguageChangesNothing) {
  auto manager = StartedManager();
  // Thai is selected first so that a wrong fall back to locale 0 would be noticed; from the
  // starting state it would look the same as no change.
  manager->SwitchLanguage(LanguageEnum::TH);
  _dialogue->codes.clear();
  int before = _languageChanged;
  // One value above and one below the known languages; each must leave locale, dialogue code and
  // signal count as they were.
  manager->SwitchLanguage(static_cast<LanguageEnum>(9));
  manager->SwitchLanguage(static_cast<LanguageEnum>(-1));
  EXPECT_EQ(LocalizationSystem::Current().SelectedLocaleIndex(), 1);
  EXPECT_TRUE(_dialogue->codes.empty());
  EXPECT_EQ(_languageChanged, before);
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Error, "9 is no language"));
}

TEST_F(GameManagerTest, WithoutADialogueSystemTheLocaleStillFollows) {
  // An empty setter replaces the one installed by SetUp; the locale and the signal must not depend
  // on it.
  Engine::Localization::SetDialogueLanguageSetter({});
  auto manager = StartedManager();
  manager->SwitchLanguage(LanguageEnum::ZHHANS);
  EXPECT_EQ(LocalizationSystem::Current().SelectedLocaleIndex(), 2);
  // The count is exactly one, so the first frame raised no signal of its own.
  EXPECT_EQ(_languageChanged, 1);
}

TEST_F(GameManagerTest, SwitchScenePublishesEveryTimeAndAFreshManagerIsInTheMainMenu) {
  auto manager = GameManager::Instance();
  EXPECT_EQ(manager->CurrentScene, SceneEnum::MainMenu);
  EXPECT_EQ(manager->TimelineMode, Halfday::TimelineMode::GameTimeline);
  EXPECT_FALSE(manager->RequestNewGamePlus);
  std::vector<SceneEnum> published;
  auto sub = GamePlayEvents::OnSceneChanged().Subscribe([&](SceneEnum s) { published.push_back(s); });
  GameManager::SwitchScene(SceneEnum::GamePlay);
  // The same scene again: the switch is not compared with the current scene, so listeners hear it
  // twice.
  GameManager::SwitchScene(SceneEnum::GamePlay);
  EXPECT_EQ(manager->CurrentScene, SceneEnum::GamePlay);
  EXPECT_EQ(published, (std::vector<SceneEnum>{SceneEnum::GamePlay, SceneEnum::GamePlay}));
  sub.Dispose();
}

TEST_F(GameManagerTest, TheSubscriptionEndsWithTheManager) {
  auto manager = StartedManager();
  Engine::GameObject::Destroy(manager->OwnerRef());
  _runtime->Tick();
  GamePlayEvents::OnAudioLanguageChanged().OnNext(LanguageEnum::TH);
  // A manager still listening would have moved the index from 0 to 1 for TH.
  EXPECT_EQ(LocalizationSystem::Current().SelectedLocaleIndex(), 0);
  EXPECT_TRUE(_dialogue->codes.empty());
}

}  // namespace
