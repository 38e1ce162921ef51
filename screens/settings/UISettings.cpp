/*
 * Connects the settings controls to the stored records and manages the panel that holds them.
 * FirstFrame sets the toggles from the records, and one frame later FinishStart attaches the
 * listeners, so filling in the toggles writes nothing back. From then on each control writes its
 * own record field as it changes. Activepanel opens and closes the panel, taking the force focus
 * and giving it back; closing in the main menu or start-up scene disposes the screen as well.
 * ResetAllProgression restores default data and then reloads from the start-up scene.
 */
#include "screens/settings/UISettings.h"

#include "content/loader/AssetLoaderHandle.h"
#include "content/videopacks/DownloadVideoHandle.h"
#include "core/events/GamePlayEvents.h"
#include "core/events/SoundEvents.h"
#include "core/game/GameManager.h"
#include "core/keys/CanvasKeys.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/sceneflow/SceneFlow.h"
#include "core/settings/SettingsHolders.h"
#include "core/ui/UIManager.h"
#include "devices/input/RegisterBackButton.h"
#include "devices/settings/GameSettings.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/localization/LocalizeComponents.h"
#include "engine/reactive/FrameSources.h"
#include "engine/ui/SystemBrowser.h"
#include "screens/autohide/AutoHideCanvas.h"
#include "screens/popups/Popup.h"
#include "screens/settings/UIControllerMapping.h"
#include "screens/settings/UIInGameSettings.h"
#include "story/state/GameSave.h"
#include "story/state/GameState.h"
#include "story/state/GameplayRecords.h"

#include <functional>

namespace Halfday {

namespace Log = Engine::Log;

namespace {

constexpr std::string_view kStringTable = "GoogleLocalTable";

// Fetches a holder's record through a pointer to the getter and yields null when the centre, the
// holder or its data is absent. Callers look it up at every use instead of keeping it, so a record
// that arrives late or is replaced is still the one written.
template <typename Holder>
auto RecordOf(Engine::Ref<Holder> (PersistentDataCenter::*holder)() const) {
  auto center = PersistentDataCenter::Instance();
  auto h = center ? ((*center).*holder)() : nullptr;
  return h ? h->Data : nullptr;
}

// Localized in the current locale and kept so on a language change (which also picks the font).
void Localize(const Engine::Ref<Engine::GameObject>& object, const std::string& key) {
  auto text = object ? object->GetComponentInChildren<Engine::Text>(true) : nullptr;
  if (!text) return;
  auto strings = text->Owner().AddComponent<Engine::Localization::LocalizeStringEvent>();
  strings->SetTarget(text);
  strings->SetTable(std::string(kStringTable));
  strings->SetEntry(key);
}

void SetShown(const Engine::Ref<Engine::Button>& button, bool shown) {
  if (button) button->Owner().SetActive(shown);
}

// The active selectables under a layout group, in hierarchy order.
void CollectSelectables(Engine::GameObject& object, std::vector<Engine::Ref<Engine::Selectable>>& out) {
  // An inactive object ends the descent for its whole branch, so buttons hidden by
  // ShowButtonsForScene take no place in the navigation.
  if (!object.ActiveInHierarchy()) return;
  for (auto& selectable : object.GetComponents<Engine::Selectable>())
    if (selectable->Enabled()) out.push_back(selectable);
  for (auto& child : object.Children()) CollectSelectables(*child, out);
}

std::vector<Engine::Ref<Engine::Selectable>> SelectablesUnder(const Engine::Ref<Engine::Component>& parent) {
  std::vector<Engine::Ref<Engine::Selectable>> out;
  if (!parent) return out;
  // Starts at the children, so a selectable on the layout group itself is not collected. A null
  // parent gives an empty list.
  for (auto& child : parent->Owner().Children()) CollectSelectables(*child, out);
  return out;
}

}  // namespace

void UISettings::DescribeFields(Engine::FieldList<UISettings>& f) {
  DescribeBaseFields(f);
  // The strings are the registered names, separate from the C++ identifiers. Renaming a member
  // leaves its string, and whatever refers to it, untouched.
  f.Add("_panel", &UISettings::_panel)
      .Add("_mainMenuButton", &UISettings::_mainMenuButton)
      .Add("_resetGameButton", &UISettings::_resetGameButton)
      .Add("_controllerButton", &UISettings::_controllerButton)
      .Add("_resolutionButton", &UISettings::_resolutionButton)
      .Add("_subTitleModeToggle", &UISettings::_subTitleModeToggle)
      .Add("_streamerModeToggle", &UISettings::_streamerModeToggle)
      .Add("_timeResponseToggle", &UISettings::_timeResponseToggle)
      .Add("_thToggle", &UISettings::_thToggle)
      .Add("_engToggle", &UISettings::_engToggle)
      .Add("_cnToggle", &UISettings::_cnToggle)
      .Add("_masterSlider", &UISettings::_masterSlider)
      .Add("_musicSlider", &UISettings::_musicSlider)
      .Add("_sfxSlider", &UISettings::_sfxSlider)
      .Add("_voiceOverSlider", &UISettings::_voiceOverSlider)
      .Add("_videoSlider", &UISettings::_videoSlider)
      .Add("_settingParent", &UISettings::_settingParent)
      .Add("_footerButtonParent", &UISettings::_footerButtonParent)
      .Add("_languageToggleParent", &UISettings::_languageToggleParent)
      .Add("_siteAddress", &UISettings::_siteAddress)
      .Add("skipSetup", &UISettings::skipSetup);
  f.AddOperation("Activepanel", &UISettings::Activepanel);
  f.AddOperation("BackToMainMenu", &UISettings::BackToMainMenu);
  f.AddOperation("Popup_ResetAllProgression", &UISettings::Popup_ResetAllProgression);
  f.AddOperation("OpenControllerMapping", &UISettings::OpenControllerMapping);
  f.AddOperation("SelectVideoResolution", &UISettings::SelectVideoResolution);
  f.AddOperation("QuitGame", &UISettings::QuitGame);
  f.AddOperation("OpenPolicyURL", &UISettings::OpenPolicyURL);
  f.AddOperation("OpenTermsURL", &UISettings::OpenTermsURL);
  f.AddOperation("OpenContactURL", &UISettings::OpenContactURL);
  f.AddOperation("OpenRefundURL", &UISettings::OpenRefundURL);
  f.AddOperation("ResetAllProgression", &UISettings::ResetAllProgression);
  f.AddOperation("SetupFooterUIExplicitNavigation", &UISettings::SetupFooterUIExplicitNavigation);
}

// --- start ------------------------------------------------------------------------------------

void UISettings::FirstFrame() {
  BaseUI::FirstFrame();
  if (auto settings = GameSettings::Instance()) settings->DeviceSetting.DeviceMode = DeviceMode::Mobile2D;
  SetTogglesFromRecords();
  SetShown(_resolutionButton, GameManager::Instance()->CurrentScene == SceneEnum::MainMenu);
  Focus();

  // Hiding the screen also switches its panel object off, which the observer below then sees as a
  // change.
  _subscriptions.Add(OnShow.Subscribe([this](bool shown) {
                              if (!shown && Panel) Panel->Owner().SetActive(false);
                            })
                         .AddTo(*this));
  if (Panel) {
    // Held weakly, so watching the panel does not keep it alive; a panel that is gone or destroyed
    // reads as inactive.
    std::weak_ptr<Engine::GameObject> panel = Panel->OwnerRef();
    _subscriptions.Add(Engine::ObserveEveryValueChanged([panel] {
                         auto p = panel.lock();
                         // The result is inverted by the subscriber: an active panel turns
                         // auto-hide off, so the settings do not fade while in use, and an
                         // inactive one turns it on again.
                         return p && !p->IsDestroyed() && p->ActiveSelf();
                       })
                           .Subscribe([this](bool active) { EnableAutohideCanvas(!active); })
                           .AddTo(*this));
  }
  _subscriptions.Add(DownloadVideo::DownloadVideoHandle::OnSelectResolution.Subscribe([this](Engine::Unit) {
                       // Choosing a resolution closes this screen. The focus goes back first,
                       // while the screen is still intact.
                       ReleaseForceFocus();
                       Dispose();
                     })
                         .AddTo(*this));
  ShowButtonsForScene();
  // Passes a weak reference, so the pending frame does not prolong the screen's life.
  // ShowButtonsForScene has run by then, and the navigation set up there sees the final choice of
  // buttons.
  FinishStart(std::static_pointer_cast<UISettings>(shared_from_this())).Forget();
}

Engine::Task<void> UISettings::FinishStart(std::weak_ptr<UISettings> weak) {
  auto next = Engine::NextFrame();
  co_await next;
  auto self = weak.lock();
  // The screen may have been destroyed or disposed during the frame just waited for, so nothing is
  // touched before this check.
  if (!Alive(self) || self->Owner().IsDestroyed()) co_return;
  self->SubscribeControls();
  self->SetSlidersToVolumes();
  self->SetupFooterUIExplicitNavigation();
}

// SetIsOn may notify listeners, which is why this belongs before SubscribeControls. A missing
// record leaves its toggles as the template has them. The language toggles each compare with the
// one stored language, so at most one of them is switched on.
void UISettings::SetTogglesFromRecords() {
  if (auto control = RecordOf(&PersistentDataCenter::ControlSettingData)) {
    if (_timeResponseToggle) _timeResponseToggle->SetIsOn(control->EnableTimeRespose);
    if (_streamerModeToggle) _streamerModeToggle->SetIsOn(control->EnableStreamerMode);
    if (_subTitleModeToggle) _subTitleModeToggle->SetIsOn(control->EnableSubtitleMode);
  }
  if (auto language = RecordOf(&PersistentDataCenter::LocalizeSettingData)) {
    if (_thToggle) _thToggle->SetIsOn(language->AudioLanguage == LanguageEnum::TH);
    if (_engToggle) _engToggle->SetIsOn(language->AudioLanguage == LanguageEnum::EN);
    if (_cnToggle) _cnToggle->SetIsOn(language->AudioLanguage == LanguageEnum::ZHHANS);
  }
}

void UISettings::ShowButtonsForScene() {
  std::string scene = Engine::Runtime::Current().Scenes().ActiveScene().Name();
  if (scene == "MainMenu" || scene == "Starter") {
    SetShown(_mainMenuButton, false);
    auto save = GameSave::Instance();
    // Reset is offered only when the current slot holds a save; without a GameSave instance the
    // button stays hidden.
    SetShown(_resetGameButton, save && save->HasSlot(save->CurrentSlotIndex()));
  } else {
    SetShown(_mainMenuButton, true);
    SetShown(_resetGameButton, false);
  }
}

void UISettings::SubscribeControls() {
  _subscriptions.Add(GamePlayEvents::OnForceShow()
                         .Subscribe([this](Engine::Unit) {
                           Log::Info("OnForceShow");
                           if (auto autoHide = GetComponent<AutoHideCanvas>()) {
                             // The pending hide is removed before the component is disabled.
                             // OnAutoHideActive below reverses this by enabling first and then
                             // adding the observable.
                             autoHide->RemoveHideObservable();
                             autoHide->SetEnabled(false);
                           }
                         })
                         .AddTo(*this));
  _subscriptions.Add(GamePlayEvents::OnAutoHideActive()
                         .Subscribe([this](Engine::Unit) {
                           Log::Info("OnAutoHideActive");
                           if (auto autoHide = GetComponent<AutoHideCanvas>()) {
                             autoHide->SetEnabled(true);
                             autoHide->AddOnUIShowObservable();
                           }
                         })
                         .AddTo(*this));

  // Each slider writes its own field; the table pairs them by name, never by position.
  using AudioField = float AudioPersistentData::*;
  const std::pair<Engine::Ref<Engine::Slider>, AudioField> sliders[] = {
      {_masterSlider, &AudioPersistentData::Master},       {_musicSlider, &AudioPersistentData::BGM},
      {_sfxSlider, &AudioPersistentData::SFX},             {_voiceOverSlider, &AudioPersistentData::VoiceOver},
      {_videoSlider, &AudioPersistentData::Video}};
  for (const auto& [slider, field] : sliders) {
    if (!slider) continue;
    // The member pointer is copied into the listener, because the table is local and gone by the
    // time a slider moves. Nothing of the screen is captured, so the listener does not depend on
    // its lifetime.
    slider->onValueChanged.AddListener([field = field](float value) {
      if (auto audio = RecordOf(&PersistentDataCenter::AudioSettingData)) (*audio).*field = value;
    });
  }

  using ControlField = bool ControlPersistentData::*;
  const std::pair<Engine::Ref<Engine::Toggle>, ControlField> options[] = {
      {_timeResponseToggle, &ControlPersistentData::EnableTimeRespose},
      {_streamerModeToggle, &ControlPersistentData::EnableStreamerMode},
      {_subTitleModeToggle, &ControlPersistentData::EnableSubtitleMode}};
  for (const auto& [toggle, field] : options) {
    if (!toggle) continue;
    // Same pattern as the sliders: the record is fetched on each change, and the change is dropped
    // if there is none.
    toggle->onValueChanged.AddListener([field = field](bool on) {
      if (auto control = RecordOf(&PersistentDataCenter::ControlSettingData)) (*control).*field = on;
    });
  }

  struct Language {
    Engine::Ref<Engine::Toggle> toggle;
    LanguageEnum language;
    const char* logName;
  };
  const Language languages[] = {{_thToggle, LanguageEnum::TH, "_thToggle "},
                                {_engToggle, LanguageEnum::EN, "_EnToggle "},
                                {_cnToggle, LanguageEnum::ZHHANS, "_ZHToggle "}};
  std::weak_ptr<Engine::Component> weak = shared_from_this();
  for (const auto& entry : languages) {
    if (!entry.toggle) continue;
    // Copying logName is enough, since it points to a string literal that outlives the local
    // table. The screen is held weakly because this listener calls back into it.
    entry.toggle->onValueChanged.AddListener([weak, language = entry.language, logName = entry.logName](bool on) {
      // Switching from one language to another can report both an off and an on. Only the on names
      // the new language, so the off is ignored and the order of the two does not matter.
      if (!on) return;
      auto self = std::static_pointer_cast<UISettings>(weak.lock());
      if (!Alive(self)) return;
      self->ChangeLanguage(language);
      Log::Info("{}True", logName);
    });
  }

  // Audio data may be set up after this screen has started. SetSlidersToVolumes does nothing
  // without a record, so this event gives the sliders their values later.
  _subscriptions.Add(
      SoundEvents::OnAudioSettingDataInit().Subscribe([this](Engine::Unit) { SetSlidersToVolumes(); }).AddTo(*this));
}

// The stored volumes, which the sound manager applies: its own video volume follows the master
// by design, so it is not the player's video setting. Shown without writing anything back.
void UISettings::SetSlidersToVolumes() {
  auto audio = RecordOf(&PersistentDataCenter::AudioSettingData);
  if (!audio) return;
  const std::pair<Engine::Ref<Engine::Slider>, float> volumes[] = {
      {_masterSlider, audio->Master},       {_musicSlider, audio->BGM}, {_sfxSlider, audio->SFX},
      {_voiceOverSlider, audio->VoiceOver}, {_videoSlider, audio->Video}};
  for (const auto& [slider, volume] : volumes)
    if (slider) slider->SetValueWithoutNotify(volume);
}

// --- the panel --------------------------------------------------------------------------------

bool UISettings::InScene(SceneEnum scene) const { return GameManager::Instance()->CurrentScene == scene; }

// Toggles the panel, with the direction taken from its current state. Opening marks the game state
// during play and takes the force focus. Closing undoes both in play, but in the main menu and the
// start-up scene it disposes the screen and any overlay around it; in other scenes it only
// releases the focus.
void UISettings::Activepanel() {
  double now = Engine::Runtime::Current().Time().UnscaledTime;
  // Measured in unscaled time, so it does not depend on the game's time scale. Ignored presses do
  // not restart the window: if it were 0.3 seconds, presses at 1.0, 1.2 and 1.35 would be taken,
  // dropped and taken.
  if (_lastActive && now - *_lastActive < ToggleDebounceSeconds) return;
  _lastActive = now;
  if (!_panel) {
    Log::Error("The settings screen '{}' has no panel to open", Owner().Name());
    return;
  }
  bool opening = !_panel->ActiveSelf();
  _panel->SetActive(opening);
  bool inPlay = InScene(SceneEnum::GamePlay);
  // Stays null outside play, so the Setting state is added and removed only in the gameplay scene.
  auto state = inPlay ? GamePlayManager::Instance()->GameState : nullptr;
  if (opening) {
    // An overlay that had faded out shows again, or the panel would open unseen.
    if (auto overlay = Owner().GetComponentInParent<AutoHideCanvas>()) overlay->RemoveHideObservable();
    if (state) state->AddState(ActiveStateEnum::Setting);
    UIManager::Instance()->ForceFocusPanel(*this);
    return;
  }
  if (inPlay) {
    if (state) state->RemoveState(ActiveStateEnum::Setting);
    ReleaseForceFocus();
  } else if (InScene(SceneEnum::MainMenu) || InScene(SceneEnum::Starter)) {
    ReleaseForceFocus();
    // The overlay is found through the parents, so this comes before the screen's own disposal,
    // while the hierarchy is still in place.
    if (auto inGame = Owner().GetComponentInParent<UIInGameSettings>()) inGame->Dispose();
    Dispose();
  } else {
    ReleaseForceFocus();
  }
}

// The settings panel can sit inside the in-play overlay, whose canvas group may be refusing input.
// Taking the focus therefore opens that group to raycasts and interaction; without an overlay
// there is nothing to do.
void UISettings::OnForceFocus() {
  auto inGame = Owner().GetComponentInParent<UIInGameSettings>();
  if (!inGame || !inGame->CanvasGroup()) return;
  inGame->CanvasGroup()->SetBlocksRaycasts(true);
  inGame->CanvasGroup()->SetInteractable(true);
}

// The force focus is given back only by the screen that holds it, so closing paths never pop
// another screen's saved input.
void UISettings::ReleaseForceFocus() {
  if (UIManager::ForceFocusUI() == this) RequestResetFocusPanel();
}

void UISettings::Dispose() {
  if (_disposed) return;
  // Set before any teardown, so a second or nested call returns at once. The subscriptions go
  // next, which keeps events raised by the rest of the teardown from calling back into this
  // screen.
  _disposed = true;
  _subscriptions.Clear();
  ReleaseForceFocus();
  BaseUI::Dispose();
}

namespace {
// Explicit from now on; a selectable that navigated automatically keeps the targets it had.
void MakeExplicit(Engine::Selectable& selectable) {
  auto& nav = selectable.navigation;
  // A selectable that is already explicit keeps its links, so running the setup again does not
  // wipe them.
  if (nav.mode == Engine::Navigation::Mode::Explicit) return;
  auto found = [&](Engine::MoveDirection direction) -> std::weak_ptr<Engine::Selectable> {
    Engine::Selectable* target = selectable.FindSelectable(direction);
    return target ? std::static_pointer_cast<Engine::Selectable>(target->shared_from_this()) : nullptr;
  };
  // The four targets are gathered in a separate object while the old mode is still in force.
  // Switching nav to explicit first would make the lookups work from the new mode instead of the
  // automatic one.
  Engine::Navigation kept;
  kept.mode = Engine::Navigation::Mode::Explicit;
  kept.selectOnUp = found(Engine::MoveDirection::Up);
  kept.selectOnDown = found(Engine::MoveDirection::Down);
  kept.selectOnLeft = found(Engine::MoveDirection::Left);
  kept.selectOnRight = found(Engine::MoveDirection::Right);
  nav = kept;
}
}  // namespace

// Links the active footer buttons and the controller button into one horizontal ring and points
// every language toggle down into it. The up and down links of the ring itself stay as
// MakeExplicit kept them. It uses whatever is active at the time of the call, so a later change of
// visible buttons needs another call.
void UISettings::SetupFooterUIExplicitNavigation() {
  if (skipSetup) return;
  auto footer = SelectablesUnder(_footerButtonParent);
  Engine::Ref<Engine::Selectable> controller = _controllerButton;
  std::vector<Engine::Ref<Engine::Selectable>> languages = SelectablesUnder(_languageToggleParent);
  // Every target is read before any navigation changes, so the kept ones are the old ones.
  for (auto& item : footer) MakeExplicit(*item);
  for (auto& toggle : languages) MakeExplicit(*toggle);
  if (controller) MakeExplicit(*controller);
  for (std::size_t i = 0; i < footer.size(); ++i) {
    auto& nav = footer[i]->navigation;
    // With footer buttons A, B, C and controller button X, left of A is X, right of A is B, and
    // right of C is X.
    nav.selectOnLeft = i > 0 ? footer[i - 1] : controller;
    nav.selectOnRight = i + 1 < footer.size() ? footer[i + 1] : controller;
  }
  if (controller) {
    // Closes the ring from the other side: left of X is C and right of X is A. With no footer
    // button both links are cleared.
    controller->navigation.selectOnLeft = footer.empty() ? nullptr : footer.back();
    controller->navigation.selectOnRight = footer.empty() ? nullptr : footer.front();
  }
  // With an empty footer, down leads to the controller button instead, so the toggles still have a
  // way out.
  for (auto& toggle : languages) toggle->navigation.selectOnDown = footer.empty() ? controller : footer.front();
}

void UISettings::EnableAutohideCanvas(bool isEnable) {
  auto autoHide = GetComponent<AutoHideCanvas>();
  // The search goes on from the parent upwards only if this object has no AutoHideCanvas of its
  // own.
  if (!autoHide && Owner().Parent()) autoHide = Owner().Parent()->GetComponentInParent<AutoHideCanvas>();
  if (autoHide) autoHide->SetEnabled(isEnable);
}

// --- controls ---------------------------------------------------------------------------------

namespace {
void StepSlider(const Engine::Ref<Engine::Slider>& slider, float value) {
  // Uses SetValue and not the silent variant, so the slider's listener runs and the stepped volume
  // reaches the record.
  if (slider) slider->SetValue(slider->Value() + value);
}
}  // namespace

void UISettings::UpdateMasterVolume(float value) { StepSlider(_masterSlider, value); }
void UISettings::UpdateMusicVolume(float value) { StepSlider(_musicSlider, value); }
void UISettings::UpdateSFXVolume(float value) { StepSlider(_sfxSlider, value); }
void UISettings::UpdateVoiceOverVolume(float value) { StepSlider(_voiceOverSlider, value); }
void UISettings::UpdateVideoVolume(float value) { StepSlider(_videoSlider, value); }

void UISettings::ChangeLanguage(LanguageEnum language) {
  // Only the record changes here; without one the choice is dropped.
  if (auto record = RecordOf(&PersistentDataCenter::LocalizeSettingData)) record->AudioLanguage = language;
}

// Only publishes the request; leaving the scene is up to the event's subscribers.
void UISettings::BackToMainMenu() { GamePlayEvents::OnToMainMenu().OnNext(); }

void UISettings::QuitGame() { Engine::Runtime::Current().Quit(); }

// The choice comes back through OnSelectResolution, to which FirstFrame subscribed and which
// closes this screen.
void UISettings::SelectVideoResolution() { DownloadVideo::DownloadVideoHandle::Instance()->SelectVideoResolution(); }

void UISettings::OpenControllerMapping() {
  auto object = ObjectPoolManager::Instance()->Get(std::string(CanvasKeys::UI_CONTROLLER_MAPPING), RootName::UI);
  // Fetched as the base type because taking the focus needs nothing more specific.
  auto screen = object ? object->GetComponent<BaseUI>() : nullptr;
  if (!screen) {
    Log::Error("The controller mapping screen '{}' could not be opened", CanvasKeys::UI_CONTROLLER_MAPPING);
    return;
  }
  UIManager::Instance()->ForceFocusPanel(*screen);
}

void UISettings::OpenSitePage(std::string_view path) {
  std::string address = _siteAddress;
  while (!address.empty() && address.back() == '/') address.pop_back();
  // Trailing slashes have been stripped from the site address, so the path has to bring its own
  // leading one. An address ending in "//" and one ending in none give the same result.
  address += path;
  if (!Engine::SystemBrowser::IsOpenableUrl(address)) {
    Log::Error("The settings link '{}' is not an openable http or https address; nothing opened", address);
    return;
  }
  Engine::SystemBrowser::OpenUrl(address);
}

// --- reset ------------------------------------------------------------------------------------

void UISettings::Popup_ResetAllProgression() {
  auto object = ObjectPoolManager::Instance()->Get(std::string(CanvasKeys::BASE_POPUP), RootName::UI);
  auto popup = object ? object->GetComponent<Popup>() : nullptr;
  if (!popup) {
    Log::Error("The reset confirmation '{}' could not be opened", CanvasKeys::BASE_POPUP);
    return;
  }
  object->SetName("Popup_ResetAllProgression");
  Localize(popup->_popupMessageText ? popup->_popupMessageText->OwnerRef() : nullptr, "stxt_setting_ResetGame_Message");
  std::weak_ptr<Engine::Component> self = shared_from_this();
  std::weak_ptr<Engine::Component> weakPopup = popup;

  auto accept = popup->CreateButton("Accept");
  Localize(accept, "stxt_setting_ResetGame_Confirm");
  accept->GetComponent<Engine::Button>()->onClick.AddListener([self] {
    // Accepting does not close the popup itself, because ResetAllProgression takes all screens
    // down.
    if (auto s = std::static_pointer_cast<UISettings>(self.lock()); Alive(s)) s->ResetAllProgression();
  });

  auto cancel = popup->CreateButton("Cancel");
  Localize(cancel, "stxt_Popup_Cancel");
  cancel->AddComponent<RegisterBackButton>();
  auto cancelButton = cancel->GetComponent<Engine::Button>();
  cancelButton->onClick.AddListener([weakPopup] {
    auto p = std::static_pointer_cast<Popup>(weakPopup.lock());
    if (!Alive(p)) return;
    // The focus is returned before the popup is disposed, while it can still make the request.
    p->RequestResetFocusPanel();
    p->Dispose();
  });
  // Cancel starts out selected, so confirming by reflex does not erase progress.
  cancelButton->Select();
}

void UISettings::ResetAllProgression() {
  Log::Info("ResetAllProgression");
  if (auto center = PersistentDataCenter::Instance()) {
    // These three records go back to their defaults; the control, language and audio settings are
    // not in the list and survive the reset.
    std::vector<Engine::Ref<PersistentDataHolderBase>> holders = {center->GameplayData(), center->VideoWatchedData(),
                                                                   center->VideoPermanantWatchedData()};
    for (auto& holder : holders) {
      if (!holder) continue;
      // Defaults are created before saving, so the save stores them and not the old progress.
      holder->CreateDefaultData();
      holder->SaveData();
    }
  }
  if (auto save = GameSave::Instance()) {
    save->ResetAllSlots();
    // The slot index, timeline and watched flag would otherwise still describe the game just
    // erased.
    save->SetSlotIndex(-1);
    save->SetCurrentTimeline("");
    save->IsWatched = false;
  }
  // The rest takes down every screen, this one included: it waits for the end of the frame, so
  // the click that started it finishes first.
  [](std::string scene) -> Engine::Task<void> {
    // The scene name comes in as a parameter, which the coroutine stores in its own frame. A
    // capture would live in the temporary lambda, gone once the statement ends while this still
    // waits. Nothing here uses the settings screen, so its destruction along the way does no harm.
    auto endOfFrame = Engine::Yield(Engine::Timing::EndOfFrame);
    co_await endOfFrame;
    // No screen stays modal over the fresh start.
    while (UIManager::ForceFocusUI()) UIManager::Instance()->ResetFocusPanel();
    // Screens, loaders and pooled objects are let go before the load, so the new scene does not
    // start with leftovers of the erased game.
    UIManager::Clear();
    AssetLoaderHandle::Instance()->ReleaseAllLoader();
    ObjectPoolManager::Instance()->Clear();
    auto loaded = co_await SceneFlow::Instance()->AddressableLoadScene(scene, Engine::LoadSceneMode::Single, true, 100);
    if (!loaded.IsValid()) Log::Error("The reset could not load the scene '{}'", scene);
  }("Starter")
      .Forget();
}

// Makes the three settings components known to the global registry, which has to happen before
// anything asks for them there by name.
void RegisterSettingsScreenComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<UISettings>();
  registry.Register<UIInGameSettings>();
  registry.Register<UIControllerMapping>();
}

}  // namespace Halfday
