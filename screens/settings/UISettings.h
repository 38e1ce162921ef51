#pragma once
// The settings panel: five volume sliders, the timed-response, streamer and subtitle toggles,
// the voice and text language, the controller mapping, the resolution choice (main menu),
// the full progress reset (main menu, confirmed), back to the main menu (in play), quit and
// four web links. Every change goes straight into the settings records, whose holders save and
// apply it. The panel toggles with a 0.25 s debounce on unscaled time (play may be paused by
// the time scale), makes the screen modal while open and, in play, holds play with the
// Setting state. Its canvas comes from the pool as "UIGameSettingsFullScreen" (main menu;
// closing disposes it) or as "UIGameSettings" beside the in-play overlay (play; it stays).
#include "core/keys/Enums.h"
#include "core/ui/BaseUI.h"
#include "engine/reactive/Disposable.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

#include <optional>
#include <string>
#include <string_view>

namespace Halfday {

class UISettings : public BaseUI {
  HALFDAY_COMPONENT(UISettings, "Halfday::UISettings")

 public:
  static constexpr double ToggleDebounceSeconds = 0.25;
  static constexpr std::string_view PrivacyPath = "/privacy-policy-en";
  static constexpr std::string_view TermsPath = "/term-condition-en";
  static constexpr std::string_view ContactPath = "/contact-us";
  static constexpr std::string_view RefundPath = "/refund-us";

  static void DescribeFields(Engine::FieldList<UISettings>& f);

  Engine::Ref<Engine::GameObject> _panel;
  Engine::Ref<Engine::Button> _mainMenuButton, _resetGameButton, _controllerButton, _resolutionButton;
  Engine::Ref<Engine::Toggle> _subTitleModeToggle, _streamerModeToggle, _timeResponseToggle;
  Engine::Ref<Engine::Toggle> _thToggle, _engToggle, _cnToggle;
  Engine::Ref<Engine::Slider> _masterSlider, _musicSlider, _sfxSlider, _voiceOverSlider, _videoSlider;
  Engine::Ref<Engine::VerticalLayoutGroup> _settingParent;
  Engine::Ref<Engine::HorizontalLayoutGroup> _footerButtonParent;
  Engine::Ref<Engine::HorizontalLayoutGroup> _languageToggleParent;
  // The site in front of the four link paths; only http and https addresses are opened.
  std::string _siteAddress;
  bool skipSetup = false;

  void Activepanel();
  void UpdateMasterVolume(float value);
  void UpdateMusicVolume(float value);
  void UpdateSFXVolume(float value);
  void UpdateVoiceOverVolume(float value);
  void UpdateVideoVolume(float value);
  void BackToMainMenu();
  void Popup_ResetAllProgression();
  void OpenControllerMapping();
  void SelectVideoResolution();
  void QuitGame();
  void OpenPolicyURL() { OpenSitePage(PrivacyPath); }
  void OpenTermsURL() { OpenSitePage(TermsPath); }
  void OpenContactURL() { OpenSitePage(ContactPath); }
  void OpenRefundURL() { OpenSitePage(RefundPath); }
  void ChangeLanguage(LanguageEnum language);
  // The auto-hide on this object, else the nearest one above it.
  void EnableAutohideCanvas(bool isEnable);
  // Records to their defaults, every slot deleted, screens, loads and pools dropped, then the
  // start-up scene alone.
  void ResetAllProgression();
  // Left and right run round a ring of the footer buttons and the controller button; down from
  // a language toggle goes to the first footer button.
  void SetupFooterUIExplicitNavigation();

  void OnForceFocus() override;
  void Dispose() override;

 protected:
  void FirstFrame() override;

 private:
  static Engine::Task<void> FinishStart(std::weak_ptr<UISettings> weak);
  void SetTogglesFromRecords();
  void ShowButtonsForScene();
  void SubscribeControls();
  void SetSlidersToVolumes();
  void OpenSitePage(std::string_view path);
  void ReleaseForceFocus();
  bool InScene(SceneEnum scene) const;

  std::optional<double> _lastActive;
  bool _disposed = false;
  Engine::DisposableList _subscriptions;
};

// Registers the settings screens for scene and template files.
void RegisterSettingsScreenComponents();

}  // namespace Halfday
