/*
 * Prepares the main menu whenever it is enabled and leads from its buttons into play, the timeline
 * or the settings. OnEnable listens for the end of a save load and then sets up buttons, pictures
 * and the bobbing character; OnDisable undoes the listening and the motion. Continue, a finished
 * load and both kinds of new game meet in MoveToGameplayScene, where _moving lets one launch
 * through per enabling. Starting a new game over an existing save first passes through the warning
 * popup, whose Confirm button carries the chosen start method.
 */
#include "screens/mainmenu/MainMenuController.h"

#include "core/game/GameManager.h"
#include "core/keys/CanvasKeys.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/preload/PreloadScene.h"
#include "core/preload/PreloadSceneGamePlay.h"
#include "core/preload/PreloadSceneTimeline.h"
#include "core/ui/UIManager.h"
#include "devices/input/RegisterBackButton.h"
#include "devices/input/VirtualMouse.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/localization/LocalizeComponents.h"
#include "engine/prefs/Preferences.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "screens/mainmenu/UIMainMenu.h"
#include "screens/popups/Popup.h"
#include "story/state/GameSave.h"
#include "story/state/GameplayRecords.h"

#include <algorithm>

#ifndef HALFDAY_VERSION
#error "HALFDAY_VERSION comes from the project's version"
#endif

namespace Halfday {

namespace {

constexpr std::string_view kStringTable = "GoogleLocalTable";

bool CurrentSlotHoldsSave() {
  auto save = GameSave::Instance();
  return save->HasSlot(save->CurrentSlotIndex());
}

void SetVisible(const Engine::Ref<Engine::Button>& button, bool visible) {
  if (button) button->Owner().SetActive(visible);
}

// The text element of a button follows a table entry in the selected language.
void Localize(const Engine::Ref<Engine::Text>& text, std::string_view entry) {
  if (!text) return;
  auto localized = text->GetComponent<Engine::Localization::LocalizeStringEvent>();
  // The text may come from a pooled object that already carries this component, so an existing one
  // is reused; a second would drive the same text.
  if (!localized) localized = text->Owner().AddComponent<Engine::Localization::LocalizeStringEvent>();
  localized->SetTable(std::string(kStringTable));
  localized->SetEntry(std::string(entry));
  localized->RefreshString();
}

std::vector<std::shared_ptr<Engine::Sprite>> LoadSprites(const std::vector<std::string>& files) {
  std::vector<std::shared_ptr<Engine::Sprite>> sprites;
  const auto& assets = Engine::Runtime::Current().App().AssetsPath();
  for (const auto& file : files) {
    auto sprite = Engine::LoadSprite(assets / file);
    if (!sprite) Engine::Log::Warning("MainMenuController: the picture {} could not be loaded", file);
    // A picture that failed to load still takes its place as a null entry. Dropping it would shift
    // the later ones and break the pairing of backgrounds and characters by index.
    sprites.push_back(std::move(sprite));
  }
  return sprites;
}

}  // namespace

// Sprites already set by code take precedence over the file lists. The files are read here and not
// in OnEnable, so showing the menu again does not load them anew.
void MainMenuController::Wake() {
  _uiMainMenu = GetComponent<UIMainMenu>();
  if (_bgSprites.empty() && !_bgSpriteFiles.empty()) _bgSprites = LoadSprites(_bgSpriteFiles);
  if (_charSprites.empty() && !_charSpriteFiles.empty()) _charSprites = LoadSprites(_charSpriteFiles);
}

void MainMenuController::OnEnable() {
  // The same component is enabled again when the menu returns, and a flag left over from the last
  // launch would block the way into play.
  _moving = false;
  auto save = GameSave::Instance();
  std::weak_ptr<Engine::Component> weak = weak_from_this();
  _loadEndedId = save->Saves().LoadEnded.Add([weak] {
    if (auto self = weak.lock()) static_cast<MainMenuController&>(*self).OnLoadEnded();
  });
  // Remembered weakly so that OnDisable removes the listener from the very object that issued the
  // id, and does nothing if that object is gone.
  _loadEndedOwner = save;
  // The load listener above is in place even when setup is switched off, so a finished load still
  // leads into play.
  if (!_isSetup) return;
  SetupMainMenu();
  AddEventListeners();
}

void MainMenuController::OnDisable() {
  if (auto owner = _loadEndedOwner.lock()) owner->Saves().LoadEnded.Remove(_loadEndedId);
  _loadEndedOwner.reset();
  _bob.Kill();
  _disposables.Clear();
}

// Load and timeline depend on the current slot holding a save, new game plus on the persistent
// gameplay record; a missing record counts as no new game plus.
void MainMenuController::SetupMainMenu() {
  _isSetup = true;
  if (!_uiMainMenu) return;
  const bool hasSave = CurrentSlotHoldsSave();
  SetVisible(_uiMainMenu->LoadBtn, hasSave);
  SetVisible(_uiMainMenu->TimelineBtn, hasSave);
  RandomCharacter();
  auto record = PersistentDataCenter::Instance()->GameplayData();
  const bool newGamePlus = record && record->Data->HasNewGamePlus;
  SetVisible(_uiMainMenu->NewGamePlusBtn, newGamePlus);
  SetVisible(_uiMainMenu->NewGameBtn, !newGamePlus);
  SetSequence();
  if (_uiMainMenu->BuildNumberTxt) _uiMainMenu->BuildNumberTxt->SetText("V." + std::string(HALFDAY_VERSION));
}

void MainMenuController::AddEventListeners() { ShowMainMenu(); }

void MainMenuController::ShowMainMenu() {
  if (_uiMainMenu) SetVisible(_uiMainMenu->NewGameBtn, true);
  auto& prefs = Engine::Preferences::Current();
  prefs.SetInt("ShowPolicy", 1);
  prefs.Save();
}

void MainMenuController::RandomCharacter() {
  if (!_updateSprite || !_uiMainMenu) return;
  // The seed is the running time cut to whole seconds: 12.3 and 12.9 both give 12. Two calls
  // within the same second therefore draw the same picture, as long as the number of pairs is
  // unchanged.
  _random.seed(static_cast<std::uint32_t>(Engine::Runtime::Current().Time().RealtimeSinceStartup));
  // The two lists go together by index; a longer one's extra entries are never drawn.
  const std::size_t pairs = std::min(_bgSprites.size(), _charSprites.size());
  auto record = PersistentDataCenter::Instance()->GameplayData();
  int index = -1;
  // The first play shows pair 0 instead of a random one. The flag is cleared and saved before the
  // pictures are looked at, so it is used up even when there are none.
  if (record && record->Data->FirstPlayed) {
    record->Data->FirstPlayed = false;
    record->SaveData();
    index = pairs > 0 ? 0 : -1;
  } else if (pairs > 0) {
    // Both bounds are inclusive: three pairs give 0 to 2. With no pairs the upper bound would be
    // -1, an invalid range, hence the check before.
    index = std::uniform_int_distribution<int>(0, static_cast<int>(pairs) - 1)(_random);
  }
  _pictureIndex = index;
  if (index < 0) return;
  if (_uiMainMenu->BG) _uiMainMenu->BG->SetSprite(_bgSprites[index]);
  if (_uiMainMenu->CharacterImage) _uiMainMenu->CharacterImage->SetSprite(_charSprites[index]);
}

// Moves the character up to y 50 and down to y -50, 5 seconds each way, then plays the pair
// backwards and forwards without end (-1 loops). The accessors hold the rect weakly, so a step
// after its destruction reads 0 and writes nothing.
void MainMenuController::SetSequence() {
  if (!_updateSprite || !_uiMainMenu || !_uiMainMenu->CharacterRect) return;
  // Setup runs again on each enabling with _isSetup on; without this, an older endless sequence
  // could fight the new one over the same y.
  _bob.Kill();
  std::weak_ptr<Engine::RectTransform> rect = _uiMainMenu->CharacterRect;
  auto getY = [rect] {
    auto r = rect.lock();
    return r ? r->AnchoredPosition().y : 0.0f;
  };
  auto setY = [rect](float y) {
    // x is read afresh at each step, so a change made to it elsewhere during the bob is kept.
    if (auto r = rect.lock()) r->SetAnchoredPosition({r->AnchoredPosition().x, y});
  };
  auto up = Engine::Tweens::To<float>(getY, setY, 50.0f, 5.0, _uiMainMenu->CharacterRect);
  up.SetEase(Engine::Ease::Linear);
  auto down = Engine::Tweens::To<float>(getY, setY, -50.0f, 5.0, _uiMainMenu->CharacterRect);
  down.SetEase(Engine::Ease::Linear);
  _bob = Engine::Tweens::NewSequence();
  _bob.Append(up).Append(down);
  _bob.SetLoops(-1, Engine::LoopType::Yoyo);
}

// Shares the guarded path of Continue, so a button press and a finished load together still launch
// once.
void MainMenuController::OnLoadEnded() { MoveToGameplayScene(); }

// _moving is not cleared here after the launch; the next OnEnable does that. The target has to be
// set before Launch.
void MainMenuController::MoveToGameplayScene() {
  if (_moving) {
    Engine::Log::Info("MainMenuController: already on the way into play");
    return;
  }
  _moving = true;
  auto preload = PreloadScene::Instance();
  preload->SetPreloadScene(std::make_shared<PreloadSceneGamePlay>());
  preload->Launch();
}

void MainMenuController::NewGame() { StartAfterWarning(&MainMenuController::StartNewGame); }
void MainMenuController::NewGamePlus() { StartAfterWarning(&MainMenuController::StartNewGamePlus); }

// The start method travels as a member pointer, so both kinds of new game share one warning. If
// the popup cannot be built, nothing starts and the existing save stays untouched.
void MainMenuController::StartAfterWarning(void (MainMenuController::*start)()) {
  if (!CurrentSlotHoldsSave()) {
    (this->*start)();
    return;
  }
  auto confirm = Popup_WarningNewGame();
  if (!confirm) return;
  std::weak_ptr<Engine::Component> weak = weak_from_this();
  // After the button's own handler: the popup is closed and the focus reset first.
  confirm->onClick.AddListener([weak, start] {
    if (auto self = weak.lock(); self && !self->IsDestroyed()) (static_cast<MainMenuController&>(*self).*start)();
  });
}

// Gives null when the popup or either button cannot be made; a popup already taken is disposed
// first, so no half-built one stays on screen. The caller adds its own action to the returned
// button.
Engine::Ref<Engine::Button> MainMenuController::Popup_WarningNewGame() {
  auto object = ObjectPoolManager::Instance()->Get(std::string(CanvasKeys::BASE_POPUP));
  auto popup = object ? object->GetComponent<Popup>() : nullptr;
  if (!popup) {
    Engine::Log::Error("MainMenuController: the warning popup {} is missing", CanvasKeys::BASE_POPUP);
    return nullptr;
  }
  object->SetName("Popup_WarningNewGame");
  Localize(popup->PopupMessageText(), "stxt_Menu_NewGame_Message");
  std::weak_ptr<Popup> weakPopup = popup;
  // Used by both buttons. The popup is held weakly because its own buttons keep this handler; a
  // strong pointer would form a cycle.
  auto close = [weakPopup] {
    UIManager::Instance()->ResetFocusPanel();
    if (auto p = weakPopup.lock(); p && !p->IsDestroyed()) p->Dispose();
  };
  auto confirmObject = popup->CreateButton("Confirm");
  auto cancelObject = popup->CreateButton("Cancel");
  auto confirm = confirmObject ? confirmObject->GetComponent<Engine::Button>() : nullptr;
  auto cancel = cancelObject ? cancelObject->GetComponent<Engine::Button>() : nullptr;
  if (!confirm || !cancel) {
    Engine::Log::Error("MainMenuController: the warning popup's buttons could not be made");
    popup->Dispose();
    return nullptr;
  }
  Localize(confirmObject->GetComponentInChildren<Engine::Text>(true), "stxt_Popup_Confirm");
  Localize(cancelObject->GetComponentInChildren<Engine::Text>(true), "stxt_Popup_Cancel");
  // Added before the button is handed back, which puts closing ahead of the start action that
  // StartAfterWarning appends.
  confirm->onClick.AddListener(close);
  cancel->onClick.AddListener(close);
  cancelObject->AddComponent<RegisterBackButton>();
  // Cancel gets the selection, so a confirm press made without looking does not start over the
  // save.
  if (auto* events = Engine::EventSystem::Current()) events->SetSelectedGameObject(cancelObject);
  return confirm;
}

void MainMenuController::StartNewGame() {
  if (!GameSave::Instance()->NewGame()) return;  // logged; the menu stays
  MoveToGameplayScene();
}

void MainMenuController::StartNewGamePlus() {
  StartNewGamePlusSteps(std::static_pointer_cast<MainMenuController>(shared_from_this())).Forget();
}

// Static, with the controller passed as a weak pointer: the coroutine outlives the call that
// started it, and the menu may be gone by the next frame. In that case the move is skipped, but
// the reset timeline, slot 0 and the new game plus request remain in force.
Engine::Task<void> MainMenuController::StartNewGamePlusSteps(std::weak_ptr<MainMenuController> weak) {
  if (auto record = PersistentDataCenter::Instance()->GameplayData()) {
    record->ResetTimeline();
    record->SaveData();
  }
  GameSave::Instance()->SetSlotIndex(0);
  // Set before the wait and the move, so the request already stands when the gameplay scene is
  // launched.
  GameManager::Instance()->RequestNewGamePlus = true;
  co_await Engine::NextFrame();
  if (auto self = weak.lock(); self && !self->IsDestroyed()) self->MoveToGameplayScene();
}

void MainMenuController::OpenTimeline() {
  if (auto mouse = Engine::Runtime::Current().Scenes().FindFirst<VirtualMouse>()) mouse->SetIsInTimelineControl(true);
  auto preload = PreloadScene::Instance();
  preload->SetPreloadScene(std::make_shared<PreloadSceneTimeline>());
  preload->Launch();
}

void MainMenuController::OpenUIGameSetting() {
  auto object = ObjectPoolManager::Instance()->Get(std::string(CanvasKeys::UI_GAMESETTINGS_FULLSCREEN));
  if (!object) return;
  // Found by its registered type and operation: the settings screens live beside the menu.
  std::vector<Engine::GameObject*> pending{object.get()};
  // A depth-first search with its own stack. The first component of the wanted type ends it,
  // whether or not its operation was found.
  while (!pending.empty()) {
    Engine::GameObject* current = pending.back();
    pending.pop_back();
    for (const auto& component : current->Components()) {
      if (component->TypeName() != SettingsPanelType) continue;
      const auto* type = Engine::ComponentRegistry::Global().Find(SettingsPanelType);
      const auto* operation = type ? type->FindOperation(SettingsPanelOperation) : nullptr;
      if (operation) operation->Invoke(*component);
      return;
    }
    // Pushed in reverse because the stack gives back the last entry first: children A, B go in as
    // B, A, and A with its whole subtree is visited before B.
    for (auto it = current->Children().rbegin(); it != current->Children().rend(); ++it) pending.push_back(it->get());
  }
}

void MainMenuController::OpenUIDebug() {
  auto pools = ObjectPoolManager::Instance();
  pools->Get(std::string(CanvasKeys::UI_GAMESETTINGS_FULLSCREEN));
  pools->Get(std::string(CanvasKeys::UI_SHOWALLUI_DEBUG));
}

void MainMenuController::QuitGame() { Engine::Runtime::Current().Quit(); }

}  // namespace Halfday
