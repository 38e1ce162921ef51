/*
 * Hides a screen with a one-shot timer and starts that timer again from the screen's OnShow
 * stream, so a tap that calls Show leads back to a new countdown. OnEnable takes one of two paths:
 * in the main menu it shows the screen and subscribes to nothing, elsewhere it sets up the
 * listeners, the show follower and the timer. OnDisable releases these, so each enable starts
 * afresh.
 */
#include "screens/autohide/AutoHideCanvas.h"

#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "core/ui/UIManager.h"
#include "engine/kernel/Log.h"
#include "engine/reactive/FrameSources.h"
#include "story/state/GameState.h"

#include <algorithm>

namespace Halfday {

namespace {
constexpr float kHideFadeSeconds = 1;
}  // namespace

BaseUI* AutoHideCanvas::Screen() {
  if (!_baseUI) _baseUI = GetComponent<BaseUI>();
  return _baseUI.get();
}

void AutoHideCanvas::OnEnable() {
  if (auto* screen = Screen())
    if (auto canvas = screen->Owner().GetComponent<Engine::Canvas>()) canvas->SetSortingOrder(_sortOrder);
  if (GameManager::Instance()->CurrentScene == SceneEnum::MainMenu) {
    RemoveHideObservable();
    return;
  }
  Addlistener();
  AddOnUIShowObservable();
  AddHideObservable();
}

void AutoHideCanvas::OnDisable() {
  _uiOnshowObservable.Dispose();
  _hideDisposable.Dispose();
  _disposables.Clear();
}

void AutoHideCanvas::RemoveHideObservable() {
  Engine::Log::Info("RemoveHideObservable");
  _hideDisposable.Dispose();
  if (auto* screen = Screen()) screen->Show(0);
}

void AutoHideCanvas::AddOnUIShowObservable() {
  Engine::Log::Info("AddOnUIShowObservable");
  // Dropping the old subscription first keeps a single follower however often this is called.
  _uiOnshowObservable.Dispose();
  auto* screen = Screen();
  if (!screen) return;
  _uiOnshowObservable = screen->OnShow.Subscribe([this](bool shown) {
    if (shown) AddHideObservable();
    else _hideDisposable.Dispose();
  });
  _uiOnshowObservable.AddTo(*this);
}

void AutoHideCanvas::AddHideObservable() {
  // The pending timer goes first, so the last call counts: with a delay of 3, calls at 0 s and 1 s
  // hide the screen at 4 s.
  _hideDisposable.Dispose();
  _hideDisposable = Engine::Timer(_delayToHide).Subscribe([this](std::int64_t) {
    if (auto* screen = Screen()) screen->Hide(kHideFadeSeconds);
    _hideDisposable.Dispose();
  });
  _hideDisposable.AddTo(*this);
}

void AutoHideCanvas::Addlistener() {
  _disposables.Add(GamePlayEvents::OnTapScreen().Subscribe([this](Engine::Unit) { OnTap(); }).AddTo(*this));
  _disposables.Add(GamePlayEvents::OnOpenDaySelector()
                       .Subscribe([this](Engine::Unit) {
                         if (_ignoreTapOnMap && Screen()) Screen()->Hide(0);
                       })
                       .AddTo(*this));
  _disposables.Add(GamePlayEvents::OnOpenGameResult()
                       .Subscribe([this](Engine::Unit) {
                         if (_ignoreTapOnResult && Screen()) Screen()->Hide(0);
                       })
                       .AddTo(*this));
}

bool AutoHideCanvas::MapIsOpen() const {
  auto manager = Engine::Runtime::Current().Scenes().FindFirst<GamePlayManager>();
  // Without a manager or a game state the map counts as closed and the tap goes on.
  if (!manager || !manager->GameState) return false;
  auto& states = manager->GameState->ActiveStates;
  return std::find(states.begin(), states.end(), ActiveStateEnum::Map) != states.end();
}

void AutoHideCanvas::OnTap() {
  if (_ignoreTapOnMap && MapIsOpen()) return;
  if (_ignoreTapOnResult && GameManager::Instance()->CurrentScene == SceneEnum::GameResult) return;
  auto* screen = Screen();
  if (!screen) return;
  auto* modal = UIManager::ForceFocusUI();
  if (modal && modal != screen) {
    if (auto& group = screen->CanvasGroup()) {
      group->SetBlocksRaycasts(false);
      group->SetInteractable(false);
    }
    // Returns without Show, so the hide timer is left as it was.
    return;
  }
  screen->Show(0);
}

}  // namespace Halfday
