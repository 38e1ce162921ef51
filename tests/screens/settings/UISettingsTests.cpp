// The settings panel from its shipped templates: the panel toggle in each scene, which buttons
// each scene shows, what every control writes, the footer's navigation ring, the links, the
// resolution choice taking the screen away, and the controller mapping.
#include "content/videopacks/DownloadVideoHandle.h"
#include "core/events/GamePlayEvents.h"
#include "core/events/SoundEvents.h"
#include "core/keys/CanvasKeys.h"
#include "core/sound/SoundManager.h"
#include "engine/input/InputAssetReader.h"
#include "engine/ui/SystemBrowser.h"
#include "screens/autohide/AutoHideCanvas.h"
#include "screens/settings/UIControllerMapping.h"
#include "screens/settings/UIInGameSettings.h"
#include "story/state/GameSave.h"
#include "tests/screens/settings/SettingsWorld.h"

#include <algorithm>

namespace {

using namespace SettingsTests;

// Scans the whole list, so a state counts as present wherever it stands in it and however many
// others are held at the same time.
bool Has(const std::vector<ActiveStateEnum>& states, ActiveStateEnum state) {
  return std::find(states.begin(), states.end(), state) != states.end();
}

TEST(SettingsPanel, OpeningAndClosingInEachScene) {
  // closeDisposes is true where closing the panel destroys the whole overlay; in play the overlay
  // survives and just the panel is hidden. holdsPlay marks the scene in which an open panel has to
  // pause the game.
  struct Case {
    const char* name;
    Where where;
    std::string_view canvas;
    bool closeDisposes;
    bool holdsPlay;
  };
  const Case cases[] = {
      {"main menu", kMenu, CanvasKeys::UI_GAMESETTINGS_FULLSCREEN, true, false},
      {"starter", kStarter, CanvasKeys::UI_GAMESETTINGS_FULLSCREEN, true, false},
      {"play", kPlay, CanvasKeys::UI_GAMESETTINGS, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The world lives for one pass of the loop, so its overlay and play state are gone before the
    // next scene's world is built.
    SettingsWorld world(c.where);
    auto settings = world.Open(c.canvas);
    ASSERT_TRUE(settings);
    // The panel has to start hidden: Activepanel is a toggle, and the rest of the case counts on
    // its first call being an opening.
    ASSERT_FALSE(settings->_panel->ActiveSelf());

    settings->Activepanel();
    world.Frames(2);
    EXPECT_TRUE(settings->_panel->ActiveSelf());
    EXPECT_EQ(UIManager::ForceFocusUI(), settings.get());
    if (c.holdsPlay) {
      EXPECT_TRUE(Has(world.play->GameState->ActiveStates, ActiveStateEnum::Setting));
      EXPECT_TRUE(world.play->GameState->IsPaused);
    }

    // A second press 0.1 s later is ignored.
    world.Seconds(0.1);
    settings->Activepanel();
    world.Frames(1);
    EXPECT_TRUE(settings->_panel->ActiveSelf());

    world.Seconds(0.2);
    // At least 0.3 s (0.1 + 0.2) have passed since the opening press, so the same call is accepted
    // again and closes the panel.
    settings->Activepanel();
    world.Frames(2);
    EXPECT_EQ(UIManager::ForceFocusUI(), nullptr);
    // Gone is asked first because a disposed overlay takes the panel with it. The panel's own flag
    // is read just in play, where the overlay is still there.
    EXPECT_EQ(SettingsWorld::Gone(world.overlay), c.closeDisposes);
    if (!c.closeDisposes) {
      EXPECT_FALSE(settings->_panel->ActiveSelf());
    }
    if (c.holdsPlay) {
      // Setting was the one state this test caused, so taking it out of the list must lift the
      // pause as well.
      EXPECT_FALSE(Has(world.play->GameState->ActiveStates, ActiveStateEnum::Setting));
      EXPECT_FALSE(world.play->GameState->IsPaused);
    }
  }
}

TEST(SettingsPanel, InPlayTheOverlayStaysUpWhileThePanelIsOpenAndOtherStatesKeepPlayHeld) {
  SettingsWorld world(kPlay);
  auto settings = world.Open(CanvasKeys::UI_GAMESETTINGS);
  ASSERT_TRUE(settings);
  auto autoHide = world.overlay->GetComponent<AutoHideCanvas>();
  ASSERT_TRUE(autoHide);
  EXPECT_EQ(autoHide->_baseUI, world.overlay->GetComponent<UIInGameSettings>());  // the overlay fades, not the panel
  EXPECT_TRUE(autoHide->Enabled());
  // The map state goes in before the panel opens. Closing the panel may then take out its own
  // state alone, which leaves a holder behind and keeps IsPaused true below.
  world.play->GameState->AddState(ActiveStateEnum::Map);

  settings->Activepanel();
  world.Frames(2);
  EXPECT_FALSE(autoHide->Enabled());
  // Half a second carries the closing press past the short wait in which a second press is
  // ignored.
  world.Seconds(0.5);
  settings->Activepanel();
  world.Frames(2);
  EXPECT_TRUE(autoHide->Enabled());
  EXPECT_TRUE(world.play->GameState->IsPaused);  // the map still holds play
  // Opened after the overlay faded out: it shows again with the panel.
  world.Seconds(5);
  // An assertion, because the next check proves something only if the overlay really had faded: an
  // alpha that had stayed at 1 would pass without the panel bringing it back.
  ASSERT_LT(world.overlay->GetComponent<UIInGameSettings>()->CanvasGroup()->Alpha(), 0.01f);
  settings->Activepanel();
  world.Frames(2);
  EXPECT_FLOAT_EQ(world.overlay->GetComponent<UIInGameSettings>()->CanvasGroup()->Alpha(), 1);
  // The overlay's own input is on under the modal panel, or nothing inside could be pressed.
  EXPECT_TRUE(world.overlay->GetComponent<UIInGameSettings>()->CanvasGroup()->Interactable());
  settings->Activepanel();
  world.Frames(2);

  // The map pins the overlay while it is open and lets it go again when it closes.
  GamePlayEvents::OnForceShow().OnNext();
  // The event acts within the call: no frame runs between it and this check.
  EXPECT_FALSE(autoHide->Enabled());
  // The same five seconds faded the overlay out earlier in this test, so an alpha still at 1
  // afterwards shows that the pin holds.
  world.Seconds(5);
  EXPECT_FLOAT_EQ(world.overlay->GetComponent<UIInGameSettings>()->CanvasGroup()->Alpha(), 1);
  GamePlayEvents::OnAutoHideActive().OnNext();
  EXPECT_TRUE(autoHide->Enabled());
  world.Seconds(5);
  EXPECT_LT(world.overlay->GetComponent<UIInGameSettings>()->CanvasGroup()->Alpha(), 0.01f);
}

TEST(SettingsPanel, EachSceneShowsItsButtons) {
  // savedGame says whether the current slot gets a save before the panel opens; the three flags
  // after it are the expected state of the buttons. In these cases the main menu button belongs to
  // play, reset needs a save and a scene outside play, and resolution belongs to the main menu
  // alone.
  struct Case {
    const char* name;
    Where where;
    std::string_view canvas;
    bool savedGame;
    bool mainMenu, reset, resolution;
  };
  const Case cases[] = {
      {"menu, saved game", kMenu, CanvasKeys::UI_GAMESETTINGS_FULLSCREEN, true, false, true, true},
      {"menu, no saved game", kMenu, CanvasKeys::UI_GAMESETTINGS_FULLSCREEN, false, false, false, true},
      {"starter, saved game", kStarter, CanvasKeys::UI_GAMESETTINGS_FULLSCREEN, true, false, true, false},
      {"play, saved game", kPlay, CanvasKeys::UI_GAMESETTINGS, true, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsWorld world(c.where);
    auto save = GameSave::Instance();
    // Slot 3 is made the current slot and, where the case asks for it, filled before the overlay
    // is opened, so the save is in place by the time the buttons are decided.
    save->SetPersistentDataGameSlot(3);
    if (c.savedGame) {
      // A default record is enough: the cases differ in whether the slot holds a save, not in what
      // the save contains.
      ASSERT_TRUE(save->Storer().Store(3, SavedGame{}));
    }
    auto settings = world.Open(c.canvas);
    ASSERT_TRUE(settings);
    // Activepanel is not called in this test. The buttons' own active flags are already settled
    // once the overlay has been opened, while the panel itself is still hidden.
    EXPECT_EQ(settings->_mainMenuButton->Owner().ActiveSelf(), c.mainMenu);
    EXPECT_EQ(settings->_resetGameButton->Owner().ActiveSelf(), c.reset);
    EXPECT_EQ(settings->_resolutionButton->Owner().ActiveSelf(), c.resolution);
    // The open button belongs to the overlay's UIInGameSettings, so an overlay without that
    // component skips the check.
    if (auto inGame = world.overlay->GetComponent<UIInGameSettings>()) {
      EXPECT_EQ(inGame->_openSettingButton->Owner().ActiveSelf(), c.where.current == SceneEnum::GamePlay);
    }
  }
}

TEST(SettingsControls, EachSliderTakesAndWritesItsOwnVolume) {
  SettingsWorld world(kMenu);
  auto audio = world.Audio();
  // Five different values, so a slider tied to the wrong field would show a number that belongs to
  // another one.
  audio->Master = 0.9f;
  audio->BGM = 0.8f;
  audio->SFX = 0.7f;
  audio->VoiceOver = 0.6f;
  audio->Video = 0.5f;
  world.Frames(2);  // the sound manager follows the record
  auto settings = world.Open(CanvasKeys::UI_GAMESETTINGS_FULLSCREEN);
  ASSERT_TRUE(settings);
  settings->Activepanel();
  world.Frames(2);
  struct Slider {
    const char* name;
    Ref<Engine::Slider> slider;
    // A pointer to member lets one loop reach a different field of the same record per row:
    // (*audio).*field reads Master in the first row and BGM in the second.
    float AudioPersistentData::*field;
    float stored;
  };
  const Slider sliders[] = {{"master", settings->_masterSlider, &AudioPersistentData::Master, 0.9f},
                            {"music", settings->_musicSlider, &AudioPersistentData::BGM, 0.8f},
                            {"sfx", settings->_sfxSlider, &AudioPersistentData::SFX, 0.7f},
                            {"voice-over", settings->_voiceOverSlider, &AudioPersistentData::VoiceOver, 0.6f},
                            {"video", settings->_videoSlider, &AudioPersistentData::Video, 0.5f}};
  for (const auto& s : sliders) EXPECT_FLOAT_EQ(s.slider->Value(), s.stored) << s.name;

  // The init stream lists video before voice-over, and the sound manager's video volume follows
  // the master: no slider takes another's volume or writes it over its own setting.
  SoundEvents::OnAudioSettingDataInit().OnNext();
  // The frames give whatever the event sets going time to come back round to the sliders and the
  // record before both are compared with the stored values.
  world.Frames(3);
  for (const auto& s : sliders) {
    EXPECT_FLOAT_EQ(s.slider->Value(), s.stored) << s.name;
    EXPECT_FLOAT_EQ((*audio).*s.field, s.stored) << s.name;
  }

  for (const auto& s : sliders) {
    SCOPED_TRACE(s.name);
    // No frame runs between this call and the checks, so the record has to be written inside
    // SetValue. With the master at 0.25, the other four must still read 0.8, 0.7, 0.6 and 0.5. The
    // comparison of addresses picks out the row being moved, as both loops walk the same array by
    // reference.
    s.slider->SetValue(0.25f);
    for (const auto& other : sliders)
      EXPECT_FLOAT_EQ((*audio).*other.field, &other == &s ? 0.25f : other.stored) << other.name;
    // Putting the value back lets the next pass expect the stored values for the sliders it does
    // not move.
    s.slider->SetValue(s.stored);
  }
  // The argument is a step added to the present volume, not a new level: 0.6 + 0.3 gives 0.9. The
  // second call would reach 1.2 and is held at 1.
  settings->UpdateVoiceOverVolume(0.3f);
  EXPECT_FLOAT_EQ(audio->VoiceOver, 0.9f);
  settings->UpdateVoiceOverVolume(0.3f);  // the slider keeps its range
  EXPECT_FLOAT_EQ(audio->VoiceOver, 1.0f);
}

TEST(SettingsControls, TogglesStartFromAndWriteTheControlRecord) {
  SettingsWorld world(kMenu);
  auto control = world.Control();
  // The starting values are mixed and set before the overlay opens, so toggles that all came up in
  // one default state would fail the first check.
  control->EnableTimeRespose = true;
  control->EnableStreamerMode = false;
  control->EnableSubtitleMode = true;
  auto settings = world.Open(CanvasKeys::UI_GAMESETTINGS_FULLSCREEN);
  ASSERT_TRUE(settings);
  struct Option {
    const char* name;
    Ref<Toggle> toggle;
    bool ControlPersistentData::*field;
  };
  const Option options[] = {{"timed responses", settings->_timeResponseToggle, &ControlPersistentData::EnableTimeRespose},
                            {"streamer mode", settings->_streamerModeToggle, &ControlPersistentData::EnableStreamerMode},
                            {"subtitles", settings->_subTitleModeToggle, &ControlPersistentData::EnableSubtitleMode}};
  for (const auto& o : options) {
    SCOPED_TRACE(o.name);
    EXPECT_EQ(o.toggle->IsOn(), (*control).*o.field);
    bool before = (*control).*o.field;
    o.toggle->SetIsOn(!before);
    EXPECT_EQ((*control).*o.field, !before);
    // The untouched options are compared toggle against record, which would catch a flip that
    // changed another option's field without its toggle, or the toggle without the field.
    for (const auto& other : options)
      if (&other != &o) {
        EXPECT_EQ(other.toggle->IsOn(), (*control).*other.field) << other.name;
      }
    o.toggle->SetIsOn(before);
  }
}

TEST(SettingsControls, ALanguageToggleTurnedOnWritesItsLanguageAndTurnedOffWritesNothing) {
  SettingsWorld world(kMenu);
  auto language = world.Language();
  language->AudioLanguage = LanguageEnum::EN;
  // The language is in the record for two frames before the overlay opens, so the panel comes up
  // on a settled choice.
  world.Frames(2);
  auto settings = world.Open(CanvasKeys::UI_GAMESETTINGS_FULLSCREEN);
  ASSERT_TRUE(settings);
  settings->Activepanel();
  world.Frames(2);
  EXPECT_TRUE(settings->_engToggle->IsOn());
  EXPECT_FALSE(settings->_thToggle->IsOn());

  struct Step {
    Ref<Toggle> toggle;
    LanguageEnum written;
    const char* log;
  };
  // The order matters. English is on at the start, so it comes last, when the group has already
  // switched it off; that makes each step a real change from off to on, which is what writes the
  // language and the log line.
  const Step steps[] = {{settings->_thToggle, LanguageEnum::TH, "_thToggle True"},
                        {settings->_cnToggle, LanguageEnum::ZHHANS, "_ZHToggle True"},
                        {settings->_engToggle, LanguageEnum::EN, "_EnToggle True"}};
  for (const auto& s : steps) {
    s.toggle->SetIsOn(true);
    EXPECT_EQ(language->AudioLanguage, s.written) << s.log;
    EXPECT_TRUE(world.rig.log.Contains(LogLevel::Info, s.log)) << s.log;
  }
  // English was the last step, so Thai has to be turned on again before there is anything to
  // switch off.
  settings->_thToggle->SetIsOn(true);
  ASSERT_EQ(language->AudioLanguage, LanguageEnum::TH);

  // Another screen picked traditional Chinese; switching Thai off leaves that choice alone.
  language->AudioLanguage = LanguageEnum::ZHANT;
  // The group must accept having no toggle on. Otherwise Thai could not simply go off, and another
  // language coming on in its place would write its own value over the one being watched.
  settings->_thToggle->Group()->allowSwitchOff = true;
  settings->_thToggle->SetIsOn(false);
  EXPECT_FALSE(settings->_thToggle->IsOn());
  EXPECT_EQ(language->AudioLanguage, LanguageEnum::ZHANT);
}

TEST(SettingsNavigation, TheFooterButtonsAndTheControllerButtonMakeARing) {
  SettingsWorld world(kMenu);
  auto settings = world.Open(CanvasKeys::UI_GAMESETTINGS_FULLSCREEN);
  ASSERT_TRUE(settings);
  auto& panel = *settings->_panel;
  // Three footer buttons stay, the others are hidden.
  for (auto name : {"TermsButton", "RefundButton"}) SettingsWorld::Find(panel, name)->SetActive(false);
  settings->Activepanel();
  world.Frames(3);
  // The links are worked out from the buttons active at the moment of the call, so it has to
  // follow the hiding of the two footer buttons.
  settings->SetupFooterUIExplicitNavigation();

  auto select = [&](const char* name) {
    world.rig.vm->SetCurrentSelectedSelectable(SettingsWorld::Find(panel, name)->GetComponent<Selectable>());
  };
  // One row is a single press: where the selection starts, the pad control pressed and the control
  // that must hold the focus afterwards.
  struct Move {
    const char* from;
    const char* press;
    const char* lands;
  };
  // The first four rows walk the whole ring to the right and end where they began; the two presses
  // to the left cross the join at the controller button the other way. Down from a language toggle
  // enters the footer at its first visible button, and right from Thai stays within the language
  // row.
  const Move moves[] = {
      {"PrivacyButton", "dpad/right", "ContactButton"}, {"ContactButton", "dpad/right", "QuitButton"},
      {"QuitButton", "dpad/right", "ControllerButton"}, {"ControllerButton", "dpad/right", "PrivacyButton"},
      {"PrivacyButton", "dpad/left", "ControllerButton"}, {"ControllerButton", "dpad/left", "QuitButton"},
      {"ThaiToggle", "dpad/down", "PrivacyButton"},     {"EnglishToggle", "dpad/down", "PrivacyButton"},
      {"ChineseToggle", "dpad/down", "PrivacyButton"},  {"ThaiToggle", "dpad/right", "EnglishToggle"},
      {"QuitButton", "dpad/up", "ControllerButton"},
  };
  world.rig.Press(*world.rig.pad, "dpad/down");  // a pad in hand: the panel is navigated
  ASSERT_EQ(world.rig.vm->CursorState(), E_CursorState::Navigate);
  for (const auto& m : moves) {
    // Selecting the start by hand keeps the rows independent, so one wrong landing does not shift
    // the ones after it.
    select(m.from);
    world.Seconds(0.6);  // past the input module's move repeat delay
    world.rig.Press(*world.rig.pad, m.press);
    EXPECT_EQ(world.rig.Focus(), m.lands) << m.from << " " << m.press;
  }

  // With no footer button left, down from a language toggle goes to the controller button.
  for (auto name : {"PrivacyButton", "ContactButton", "QuitButton"}) SettingsWorld::Find(panel, name)->SetActive(false);
  settings->SetupFooterUIExplicitNavigation();
  // The link is read directly here instead of pressing the pad. It is held weakly, so it has to be
  // locked before it can be compared.
  EXPECT_EQ(settings->_thToggle->navigation.selectOnDown.lock(), settings->_controllerButton);
  // The controller button pointed right to PrivacyButton while the ring existed. With the footer
  // empty that link must be cleared, not left on a hidden button.
  EXPECT_EQ(settings->_controllerButton->navigation.selectOnRight.lock(), nullptr);

  // skipSetup leaves the navigation alone.
  SettingsWorld::Find(panel, "PrivacyButton")->SetActive(true);
  settings->skipSetup = true;
  settings->SetupFooterUIExplicitNavigation();
  // PrivacyButton is active again, so a setup that ran would have moved this link to it. The
  // controller button still being there shows that the call changed nothing.
  EXPECT_EQ(settings->_thToggle->navigation.selectOnDown.lock(), settings->_controllerButton);
}

// Puts a recorder in place of the system's browser opener for the length of a test. Addresses are
// kept in the order they were asked for, and returning true tells the caller that the page was
// opened.
class SettingsLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    SystemBrowser::SetOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  // The opener is static and its lambda holds this fixture's address, so it has to be taken out
  // before the fixture is destroyed.
  void TearDown() override { SystemBrowser::SetOpener(nullptr); }
  std::vector<std::string> opened;
};

TEST_F(SettingsLinks, TheFourLinksOpenTheSitePagesAndOnlyOverHttpOrHttps) {
  SettingsWorld world(kMenu);
  auto settings = world.Open(CanvasKeys::UI_GAMESETTINGS_FULLSCREEN);
  ASSERT_TRUE(settings);
  // The calls run in the order of the expected lists: policy, terms, contact, refund. The lists
  // are compared as a whole, so a changed order here would fail the test.
  auto openAll = [&] {
    settings->OpenPolicyURL();
    settings->OpenTermsURL();
    settings->OpenContactURL();
    settings->OpenRefundURL();
  };
  struct Case {
    std::string site;
    std::vector<std::string> expected;
  };
  // The first two sites show the joining: with or without a slash at the end, one slash stands
  // before the page name. The rest must open nothing, being empty, of another scheme, or holding a
  // space.
  const Case cases[] = {
      {"https://halfday.example",
       {"https://halfday.example/privacy-policy-en", "https://halfday.example/term-condition-en",
        "https://halfday.example/contact-us", "https://halfday.example/refund-us"}},
      {"http://halfday.example/",
       {"http://halfday.example/privacy-policy-en", "http://halfday.example/term-condition-en",
        "http://halfday.example/contact-us", "http://halfday.example/refund-us"}},
      {"", {}},
      {"file:///etc", {}},
      {"javascript:alert(1)//", {}},
      {"ftp://halfday.example", {}},
      {"https://halfday.example/a b", {}},
      {"https://halfday.example;rm -rf ~", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.site);
    opened.clear();
    // Without this, the error logged for one refused site would still be found while the next one
    // is checked.
    world.rig.log.Clear();
    settings->_siteAddress = c.site;
    openAll();
    EXPECT_EQ(opened, c.expected);
    // The error has to appear exactly when nothing was opened, so a link is neither dropped
    // silently nor reported although it worked.
    EXPECT_EQ(world.rig.log.Contains(LogLevel::Error, "nothing opened"), c.expected.empty());
  }
}

TEST(SettingsResolution, TheResolutionChoiceGivesTheFocusBackBeforeItTakesTheScreenAway) {
  SettingsWorld world(kMenu);
  auto settings = world.Open(CanvasKeys::UI_GAMESETTINGS_FULLSCREEN);
  ASSERT_TRUE(settings);
  // Another screen behind the panel, whose input the modal panel takes.
  auto behind = ObjectPoolManager::Instance()->Get(std::string(CanvasKeys::UI_GAMEEND), RootName::UI);
  ASSERT_TRUE(behind);
  world.Frames(2);
  auto behindScreen = behind->GetComponent<BaseUI>();
  // This check and the one after the panel opens fix the starting point: the screen behind had its
  // input, and the modal panel took it. Without both, finding it interactable at the end would
  // prove nothing.
  ASSERT_TRUE(behindScreen->CanvasGroup()->Interactable());
  settings->Activepanel();
  world.Frames(2);
  ASSERT_FALSE(behindScreen->CanvasGroup()->Interactable());

  // The choice is announced straight through its event, without a press on the resolution button.
  DownloadVideo::DownloadVideoHandle::OnSelectResolution.OnNext(Unit{});
  world.Frames(2);
  EXPECT_TRUE(SettingsWorld::Gone(world.overlay));
  EXPECT_EQ(UIManager::ForceFocusUI(), nullptr);
  // The overlay is gone by now, so the screen behind can have its input again only if the focus
  // was handed back along the way.
  EXPECT_TRUE(behindScreen->CanvasGroup()->Interactable());
  EXPECT_TRUE(behindScreen->CanvasGroup()->BlocksRaycasts());
}

TEST(ControllerMapping, TheShippedBindingsAreListedUnderTheirMaps) {
  auto asset = Input::LoadInputActionAsset(std::filesystem::path(HALFDAY_TEST_ASSETS_DIR) / "input" / "VirtualMouseInput.json");
  ASSERT_TRUE(asset);
  std::string text = UIControllerMapping::BindingsText(*asset);
  // The line breaks around the entries pin them as whole lines, so a binding missing from the end
  // or added to it would fail the search.
  for (const char* line : {"Default\n", "\nPause: Gamepad/start, Keyboard/escape\n",
                           "\nSeekVDO: Gamepad/leftTrigger (negative), Gamepad/rightTrigger (positive)\n",
                           "\nUINav\n", "\nCancel: Gamepad/buttonEast\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
  EXPECT_EQ(text.find("1DAxis"), std::string::npos);  // a composite shows as its parts

  auto bare = Input::ReadInputActionAsset(
      R"({"version": 1, "name": "t", "controlSchemes": [],
          "maps": [{"name": "Only", "id": "m", "actions": [{"name": "Idle", "type": "Button", "id": "a"}], "bindings": []}]})",
      "bare.json");
  // Compared whole: an action without bindings is listed with a dash, not left out, and no line
  // break follows the last line.
  EXPECT_EQ(UIControllerMapping::BindingsText(*bare), "Only\nIdle: -");
}

TEST(ControllerMapping, TheSettingsOpenItModalAndItsCloseGivesTheInputBack) {
  SettingsWorld world(kMenu);
  auto settings = world.Open(CanvasKeys::UI_GAMESETTINGS_FULLSCREEN);
  ASSERT_TRUE(settings);
  settings->Activepanel();
  world.Frames(2);
  settings->OpenControllerMapping();
  world.Frames(2);
  // The cast gives null both when nothing holds the focus and when another screen does, so the
  // assertion covers either case.
  auto* mapping = dynamic_cast<UIControllerMapping*>(UIManager::ForceFocusUI());
  ASSERT_TRUE(mapping);
  EXPECT_NE(mapping->_bindingsText->GetText().find("Pause: Gamepad/start"), std::string::npos);
  EXPECT_FALSE(settings->CanvasGroup()->Interactable());

  world.rig.Press(*world.rig.pad, "buttonEast");  // the mapping's close button is the newest back button
  world.Frames(2);
  EXPECT_EQ(UIManager::ForceFocusUI(), settings.get());
  EXPECT_TRUE(settings->CanvasGroup()->Interactable());
  // The one press closed the mapping alone; the settings panel beneath it did not take the same
  // press as its own close.
  EXPECT_TRUE(settings->_panel->ActiveSelf());
}

}  // namespace
