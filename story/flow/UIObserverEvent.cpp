/*
 * Subscribes to five hub streams and answers each by taking a screen from the object pools. The
 * handlers capture nothing and work through the free helper Take and the static OpenGameEnd, so
 * the component serves only as the owner that ends the subscriptions. Game end and game over share
 * one path and differ only in the pool key.
 */
#include "story/flow/UIObserverEvent.h"

#include "core/events/GamePlayEvents.h"
#include "core/keys/CanvasKeys.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/utils/Depug.h"
#include "engine/kernel/Log.h"
#include "screens/gameend/UIGameEnd.h"
#include "story/state/GameState.h"
#include "story/state/StoryStore.h"

namespace Halfday {

namespace {
// The result can be null, so a caller that goes on to use the screen has to test it first.
Engine::Ref<Engine::GameObject> Take(std::string_view key) {
  return ObjectPoolManager::Instance()->Get(std::string(key), RootName::UI, false);
}
}  // namespace

void UIObserverEvent::AddListener() {
  Engine::Log::Info("UIObserverEvent AddListener");
  GamePlayEvents::OnOpenGameResult()
      .Subscribe([](Engine::Unit) {
        Take(CanvasKeys::GAME_RESULT);
        // Also without a result screen: play stays held at the scene's end.
        if (auto state = GamePlayManager::Instance()->GameState) state->AddState(ActiveStateEnum::Result);
      })
      .AddTo(*this);
  GamePlayEvents::OnOpenDaySelector()
      .Subscribe([](Engine::Unit) {
        // Without a dialogue system the store reads false (and warns): the night map opens.
        bool isDay = StoryStore::Variable("IsDay").AsBool();
        Depug::LogColor(std::string("Open Day  ?") + (isDay ? "True" : "False"), LogColors::White);
        // The half is read when the notice arrives, not at subscription, so IsDay must already
        // hold the half whose map is wanted.
        Take(isDay ? CanvasKeys::UI_DAY_SELECTOR : CanvasKeys::UI_NIGHT_SELECTOR);
      })
      .AddTo(*this);
  GamePlayEvents::OnGameEnd()
      .Subscribe([](const std::string& reference) { OpenGameEnd(CanvasKeys::UI_GAMEEND, reference); })
      .AddTo(*this);
  GamePlayEvents::OnGameOver()
      .Subscribe([](const std::string& reference) { OpenGameEnd(CanvasKeys::UI_GAMEOVER, reference); })
      .AddTo(*this);
  GamePlayEvents::OnVideoSendChatMessage()
      .Subscribe([](Engine::Unit) { Take(CanvasKeys::UI_SENDMESSAGE); })
      .AddTo(*this);
}

void UIObserverEvent::OpenGameEnd(std::string_view key, const std::string& reference) {
  auto screen = Take(key);
  if (!screen) return;
  auto gameEnd = screen->GetComponent<UIGameEnd>();
  if (!gameEnd) {
    Engine::Log::Error("The screen '{}' carries no UIGameEnd; its text reference '{}' is dropped", key, reference);
    return;
  }
  // The reference can only be set on an instance already taken from the pool, so this comes last,
  // after both checks.
  gameEnd->SetStringReference(reference);
}

void RegisterScreenOpenerComponents() { Engine::ComponentRegistry::Global().Register<UIObserverEvent>(); }

}  // namespace Halfday
