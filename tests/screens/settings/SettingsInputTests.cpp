// Every control of the main menu's settings pressed by mouse, by touch and by gamepad, each
// doing its job; the back button closing the panel; the texts in the Thai and Chinese fonts
// after a language change.
#include "core/events/GamePlayEvents.h"
#include "core/keys/CanvasKeys.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/SystemBrowser.h"
#include "screens/settings/UIControllerMapping.h"
#include "story/state/GameSave.h"
#include "tests/screens/settings/SettingsWorld.h"

namespace {

using namespace SettingsTests;

// Presses the settings controls through Hand, which turns one Press call into mouse, touch or pad
// input, then checks the persistent records, the opened links and the UI that holds the focus. The
// first two tests loop over the devices and build a new SettingsWorld for each pass, so no record
// or panel state carries over from one device to the next. The cancel test sends the pad button
// directly, because cancel has no target, and the font test sets the toggles in code.
enum class Device { Mouse, Touch, Pad };

// The midpoint of two opposite corners: (100, 40) and (300, 80) give (200, 60).
Vector2 CenterOf(const Component& c) {
  auto corners = RectTransform::Of(c.Owner())->GetWorldCorners();
  return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
}

// Keeps a reference to the world, so it must not outlive it. A press runs frames itself and
// returns once the interface has had time to react, so callers can check results straight away.
class Hand {
 public:
  Hand(SettingsWorld& world, Device device) : _world(world), _device(device) {}

  // A press of the control: a click or tap at its centre (or at a point along a slider), or
  // the pad's south button (a d-pad step for a slider) with the focus on it.
  void Press(const Ref<Selectable>& target, float along = 0.5f) {
    auto& rig = _world.rig;
    Vector2 at = CenterOf(*target);
    // For a slider the x moves to a fraction of its width while y stays central: with corners at x
    // 200 and 600, an along of 0.25 lands at 300. The pad ignores this point.
    if (auto slider = std::dynamic_pointer_cast<Slider>(target)) {
      auto corners = RectTransform::Of(slider->Owner())->GetWorldCorners();
      at.x = corners[0].x + (corners[2].x - corners[0].x) * along;
    }
    switch (_device) {
      case Device::Mouse:
        // While the pad navigates, a first click only hands the screens to the pointer.
        rig.vm->SetCursorState(E_CursorState::Cursor);
        rig.input.SetVector(*rig.mouse, "position", at);
        rig.Frame(VirtualMouse::MouseFrameInterval + 1);  // the pointer is followed every few frames
        rig.Press(*rig.mouse, "leftButton");
        break;
      case Device::Touch:
        // Down and up are sent at the same point with a frame after each, so the press is
        // processed before the release replaces it.
        rig.input.SetTouch(*rig.touch, 0, true, at);
        rig.Frame();
        rig.input.SetTouch(*rig.touch, 0, false, at);
        rig.Frame();
        break;
      case Device::Pad:
        // A d-pad press switches to navigation first. It may move the focus, so the target is
        // selected after it, not before.
        if (rig.vm->CursorState() != E_CursorState::Navigate) rig.Press(*rig.pad, "dpad/down");
        rig.vm->SetCurrentSelectedSelectable(target);
        _world.Seconds(0.6);  // past the move repeat delay
        if (std::dynamic_pointer_cast<Slider>(target)) rig.Press(*rig.pad, "dpad/left");
        else rig.Press(*rig.pad, "buttonSouth");
        break;
    }
    _world.Frames(3);
  }

 private:
  SettingsWorld& _world;
  Device _device;
};

// Searches below the panel only, inactive objects included. Null when the name is not found or the
// object has no Selectable.
Ref<Selectable> Named(const Ref<UISettings>& settings, const std::string& name) {
  auto object = SettingsWorld::Find(*settings->_panel, name);
  return object ? object->GetComponent<Selectable>() : nullptr;
}

// Returns the button from the first matching child of the UI root in child order. Inactive and
// destroyed objects are skipped, so a null result also tells the caller that a popup has closed.
Ref<Selectable> Newest(const std::string& objectName, const std::string& buttonName) {
  for (auto& child : ObjectPoolManager::Instance()->Root(RootName::UI)->Children())
    if (child->Name() == objectName && child->ActiveSelf() && !child->IsDestroyed())
      if (auto button = SettingsWorld::Find(*child, buttonName)) return button->GetComponent<Selectable>();
  return nullptr;
}

TEST(SettingsInput, EveryControlWorksByMouseTouchAndGamepad) {
  const std::pair<Device, const char*> devices[] = {{Device::Mouse, "mouse"}, {Device::Touch, "touch"}, {Device::Pad, "gamepad"}};
  for (const auto& [device, deviceName] : devices) {
    SCOPED_TRACE(deviceName);
    std::vector<std::string> opened;
    // Records the links instead of opening a browser, and returns true to report success. The
    // lambda refers to a list local to this pass, so the opener is cleared at the end of the pass.
    SystemBrowser::SetOpener([&opened](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    SettingsWorld world(kMenu);
    auto save = GameSave::Instance();
    save->SetPersistentDataGameSlot(0);
    // A stored save in slot 0 gives the cancelled reset further down something to leave intact.
    ASSERT_TRUE(save->Storer().Store(0, SavedGame{}));
    auto settings = world.Open(CanvasKeys::UI_GAMESETTINGS_FULLSCREEN);
    ASSERT_TRUE(settings);
    settings->Activepanel();
    world.Frames(3);
    Hand hand(world, device);

    // Sliders: a click or tap sets the value there, the d-pad steps it down.
    hand.Press(settings->_musicSlider, 0.25f);
    EXPECT_NEAR(world.Audio()->BGM, device == Device::Pad ? 0.9f : 0.25f, 0.05f);
    hand.Press(settings->_voiceOverSlider, 0.75f);
    EXPECT_NEAR(world.Audio()->VoiceOver, device == Device::Pad ? 0.9f : 0.75f, 0.05f);
    // The video volume has not been pressed, so a value still at 1 shows that the other two
    // sliders did not write to it.
    EXPECT_FLOAT_EQ(world.Audio()->Video, 1);

    // The starting value is read first, so the check holds for either default. The time response
    // check likewise compares the record with the toggle instead of a fixed value.
    bool subtitles = world.Control()->EnableSubtitleMode;
    hand.Press(settings->_subTitleModeToggle);
    EXPECT_EQ(world.Control()->EnableSubtitleMode, !subtitles);
    hand.Press(settings->_streamerModeToggle);
    EXPECT_TRUE(world.Control()->EnableStreamerMode);
    hand.Press(settings->_timeResponseToggle);
    EXPECT_EQ(world.Control()->EnableTimeRespose, settings->_timeResponseToggle->IsOn());

    // Choosing Chinese must also switch the Thai toggle off. English comes last, so the rest of
    // the pass, including the links expected with an "-en" ending, runs in English.
    hand.Press(settings->_thToggle);
    EXPECT_EQ(world.Language()->AudioLanguage, LanguageEnum::TH);
    hand.Press(settings->_cnToggle);
    EXPECT_EQ(world.Language()->AudioLanguage, LanguageEnum::ZHHANS);
    EXPECT_FALSE(settings->_thToggle->IsOn());
    hand.Press(settings->_engToggle);
    EXPECT_EQ(world.Language()->AudioLanguage, LanguageEnum::EN);

    // Opening the mapping screen takes the forced focus from the settings, and closing it must
    // hand the focus back to the same settings object.
    hand.Press(settings->_controllerButton);
    ASSERT_TRUE(dynamic_cast<UIControllerMapping*>(UIManager::ForceFocusUI()));
    auto mappingClose = Newest(std::string(CanvasKeys::UI_CONTROLLER_MAPPING), "CloseButton");
    ASSERT_TRUE(mappingClose);
    hand.Press(mappingClose);
    EXPECT_EQ(UIManager::ForceFocusUI(), settings.get());

    // Cancelling must close the popup, return the focus and keep the save in slot 0.
    hand.Press(settings->_resetGameButton);
    auto cancel = Newest("Popup_ResetAllProgression", "Button_Cancel");
    ASSERT_TRUE(cancel);
    hand.Press(cancel);
    EXPECT_FALSE(Newest("Popup_ResetAllProgression", "Button_Cancel"));
    EXPECT_EQ(UIManager::ForceFocusUI(), settings.get());
    EXPECT_TRUE(save->HasSlot(0));

    // Comparing the whole list checks the order as well as the addresses, and fails if a press
    // opens no page or opens two.
    for (auto name : {"PrivacyButton", "TermsButton", "ContactButton", "RefundButton"}) hand.Press(Named(settings, name));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://halfday.example/privacy-policy-en",
                                                "https://halfday.example/term-condition-en",
                                                "https://halfday.example/contact-us", "https://halfday.example/refund-us"}));
    // Quitting only raises a request here. The runtime keeps ticking, so the close button can
    // still be tested afterwards.
    hand.Press(Named(settings, "QuitButton"));
    EXPECT_TRUE(world.rig.runtime.QuitRequested());

    // On the full-screen canvas, closing takes the whole pooled object away. The in-play overlay
    // stays and only its panel is hidden, as the next test checks.
    hand.Press(Named(settings, "CloseButton"));
    world.Seconds(0.3);
    EXPECT_TRUE(SettingsWorld::Gone(world.overlay));
    EXPECT_EQ(UIManager::ForceFocusUI(), nullptr);
    SystemBrowser::SetOpener(nullptr);
  }
}

// Uses the play scene because only there does the world create a GamePlayManager, whose pause
// state must follow the panel opening and closing.
TEST(SettingsInput, InPlayTheOverlayButtonsWorkByMouseTouchAndGamepad) {
  const std::pair<Device, const char*> devices[] = {{Device::Mouse, "mouse"}, {Device::Touch, "touch"}, {Device::Pad, "gamepad"}};
  for (const auto& [device, deviceName] : devices) {
    SCOPED_TRACE(deviceName);
    SettingsWorld world(kPlay);
    int toMenu = 0;
    // The handler refers to the local counter, so the subscription is disposed of before the pass
    // ends.
    auto counting = GamePlayEvents::OnToMainMenu().Subscribe([&toMenu](Unit) { ++toMenu; });
    auto settings = world.Open(CanvasKeys::UI_GAMESETTINGS);
    ASSERT_TRUE(settings);
    Hand hand(world, device);
    // Looked up from the whole overlay, since Named searches only below the panel.
    auto open = SettingsWorld::Find(*world.overlay, "OpenSettingButton")->GetComponent<Selectable>();
    hand.Press(open);
    ASSERT_TRUE(settings->_panel->ActiveSelf());
    EXPECT_TRUE(world.play->GameState->IsPaused);
    hand.Press(settings->_mainMenuButton);
    EXPECT_EQ(toMenu, 1);
    world.Seconds(0.3);
    hand.Press(Named(settings, "CloseButton"));
    EXPECT_FALSE(settings->_panel->ActiveSelf());
    EXPECT_FALSE(world.play->GameState->IsPaused);
    EXPECT_EQ(UIManager::ForceFocusUI(), nullptr);
    counting.Dispose();
  }
}

// The mapping is opened on top of the panel, so two cancels must unwind them in reverse order.
// After the first, the panel is still shown and has the focus; after the second, nothing holds the
// focus and the game is no longer paused.
TEST(SettingsInput, CancelPressesTheNewestBackButton) {
  SettingsWorld world(kPlay);
  auto settings = world.Open(CanvasKeys::UI_GAMESETTINGS);
  ASSERT_TRUE(settings);
  settings->Activepanel();
  world.Seconds(0.3);
  settings->OpenControllerMapping();
  world.Frames(3);
  world.rig.Press(*world.rig.pad, "buttonEast");  // the mapping first
  world.Frames(2);
  EXPECT_TRUE(settings->_panel->ActiveSelf());
  EXPECT_EQ(UIManager::ForceFocusUI(), settings.get());
  world.Seconds(0.6);
  world.rig.Press(*world.rig.pad, "buttonEast");  // then the panel's close
  world.Frames(2);
  EXPECT_FALSE(settings->_panel->ActiveSelf());
  EXPECT_EQ(UIManager::ForceFocusUI(), nullptr);
  EXPECT_FALSE(world.play->GameState->IsPaused);
}

TEST(SettingsInput, TextsTakeTheThaiAndChineseFontsAfterALanguageChange) {
  SettingsWorld world(kMenu);
  auto settings = world.Open(CanvasKeys::UI_GAMESETTINGS_FULLSCREEN);
  ASSERT_TRUE(settings);
  settings->Activepanel();
  world.Frames(3);
  // Both texts are fetched once and kept through the language changes, so the checks cover live
  // components being updated, not newly opened ones.
  auto title = SettingsWorld::Find(*settings->_panel, "Title")->GetComponent<Text>();
  auto quit = SettingsWorld::Find(*settings->_panel, "QuitButton")->GetComponentInChildren<Text>();
  struct Case {
    Ref<Toggle> toggle;
    std::string title, quit;
    FontFace face;
  };
  // English is last on purpose: the label checks after the loop then run with English selected.
  const Case cases[] = {{settings->_thToggle, "ตั้งค่า", "ออกจากเกม", FontFace::Thai},
                        {settings->_cnToggle, "设置", "退出游戏", FontFace::Chinese},
                        {settings->_engToggle, "Settings", "Quit", FontFace::Latin}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    c.toggle->SetIsOn(true);
    world.Frames(3);
    EXPECT_EQ(title->GetText(), c.title);
    EXPECT_EQ(quit->GetText(), c.quit);
    // Checks the face chosen for the text's language, not the drawn glyphs.
    EXPECT_EQ(FontLibrary::FaceForLanguage(title->Language()), c.face);
    EXPECT_EQ(FontLibrary::FaceForLanguage(quit->Language()), c.face);
  }
  // The language toggles name themselves in their own script whatever the language.
  auto label = [&](const Ref<Toggle>& t) { return FontLibrary::FaceForLanguage(t->Owner().GetComponentInChildren<Text>()->Language()); };
  // With English active, the Thai and Chinese labels must still report their own faces.
  EXPECT_EQ(label(settings->_thToggle), FontFace::Thai);
  EXPECT_EQ(label(settings->_cnToggle), FontFace::Chinese);
  EXPECT_EQ(label(settings->_engToggle), FontFace::Latin);
}

}  // namespace
