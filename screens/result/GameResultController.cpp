/*
 * Drives the result screen as a chain of coroutines. UpdateData, started on enabling, builds the
 * cards, waits, runs UpdateStatus and unlocks Next, while FirstFrame copies the four amounts into
 * members that the counters later read and overwrite. Because the counters run on these copies,
 * the reset published by UpdateData does not change what they show. ShowContent must come before
 * the first wait, as it decides that wait's length. GotoGameMap sets _leaving, which lets Leave
 * start once and keeps EnableNext from unlocking the button again.
 */
#include "screens/result/GameResultController.h"

#include "core/events/GamePlayEvents.h"
#include "core/keys/AssetKeys.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/ui/UIFocusAnimation.h"
#include "core/ui/UIManager.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UITweens.h"
#include "screens/result/CharacterUIContent.h"
#include "story/state/GameSave.h"
#include "story/state/GameState.h"
#include "story/state/StoryStore.h"

#include <cmath>

namespace Halfday {

namespace {

// A gain below 1, so a negative one too, reads "0": 3 gives " + 3" and -2 gives "0".
std::string GainText(int gain) { return gain >= 1 ? " + " + std::to_string(gain) : "0"; }

int Amount(const char* item) { return StoryStore::ItemField(item, "Amount").AsInt(); }

}  // namespace

void GameResultController::Wake() {
  _uiGameResult = GetComponent<UIGameResult>();
  if (!_uiGameResult) Engine::Log::Error("GameResultController on '{}' finds no UIGameResult beside it", Owner().Name());
}

void GameResultController::OnEnable() { UpdateData().Forget(); }

void GameResultController::FirstFrame() { GetStatus(); }

void GameResultController::GetStatus() {
  _brain = Amount("Brain");
  _sense = Amount("Sense");
  _tempBrain = Amount("TempBrain");
  _tempSense = Amount("TempSense");
  if (!_uiGameResult) return;
  if (_uiGameResult->_nextButton) _uiGameResult->_nextButton->SetInteractable(false);
  UIManager::Instance()->ForceFocusPanel(*_uiGameResult);
}

Engine::Task<void> GameResultController::UpdateData() {
  // Keeps the controller alive across the waits below; the token, cancelled in OnDestroy, is what
  // ends them early.
  auto self = shared_from_this();
  auto token = _lifetime.Token();
  ShowContent();
  for (auto& [block, shown] : showStatus)
    if (Engine::Alive(block)) block->SetActive(false);
  // ShowContent has settled _skipDelay by now. With delayResult at its default of 5, a changed
  // card gives 5 seconds; no change, or _forceSkipDelay, gives 1.618.
  auto wait = Engine::Delay(!_skipDelay && !_forceSkipDelay ? delayResult : ShortDelay, token);
  co_await wait;
  auto status = UpdateStatus();
  co_await status;
  // UpdateStatus returns once the counters are started, not finished. They run for 2 seconds, so
  // the reset after 0.1 and Next after another 1.0 come while they still count.
  auto settle = Engine::Delay(0.1, token);
  co_await settle;
  GamePlayEvents::OnResetTempData().OnNext({});
  auto ready = Engine::Delay(1.0, token);
  co_await ready;
  EnableNext();
}

void GameResultController::ShowContent() {
  auto content = _uiGameResult ? _uiGameResult->ContentTransform : nullptr;
  if (!content) {
    Engine::Log::Error("The result screen '{}' has no ContentTransform; no relationship cards", Owner().Name());
    return;
  }
  // Walks a copy, since destroying a child may alter the list itself.
  for (auto& child : std::vector(content->Owner().Children())) Engine::GameObject::Destroy(child);
  auto* system = StoryStore::System();
  if (!system) return;
  for (const auto& [id, name] : GamePlayManager::Instance()->ActorDictionary) {
    (void)id;
    // An actor the database lacks reads as not found.
    if (!system->Database().FindActor(name) || !StoryStore::ActorField(name, "IsFound").AsBool()) continue;
    // One found actor with a non-zero change is enough for the long wait, and a loss counts as
    // much as a gain.
    if (_skipDelay && StoryStore::ActorField(name, "TempRelationship").AsInt() != 0) _skipDelay = false;
    auto card = ObjectPoolManager::Instance()->Get(std::string(UIContentKey::CharacterUIContent), RootName::GameObject);
    if (!card) continue;
    auto controller = card->GetComponent<CharacterUIContentController>();
    if (!controller) {
      Engine::Log::Error("The card '{}' carries no CharacterUIContentController; {} gets no card", card->Name(), name);
      Engine::GameObject::Destroy(card);
      continue;
    }
    card->SetParent(content->OwnerRef(), false);
    card->LocalTransform().LocalScale = {1, 1, 1};
    // Setup takes the name by value, so its coroutine owns a copy that outlasts this loop.
    controller->Setup(name).Forget();
  }
}

Engine::Task<void> GameResultController::UpdateStatus() {
  auto self = shared_from_this();
  auto token = _lifetime.Token();
  Engine::Ref<Engine::Text> brainTxt, senseTxt, tempBrainTxt, tempSenseTxt;
  if (_uiGameResult) {
    brainTxt = _uiGameResult->_brainTxt;
    senseTxt = _uiGameResult->_senseTxt;
    tempBrainTxt = _uiGameResult->_tempBrainTxt;
    tempSenseTxt = _uiGameResult->_TempSenseTxt;
  }
  if (brainTxt) brainTxt->SetText(std::to_string(_brain));
  if (senseTxt) senseTxt->SetText(std::to_string(_sense));
  if (tempBrainTxt) tempBrainTxt->SetText(GainText(_tempBrain));
  if (tempSenseTxt) tempSenseTxt->SetText(GainText(_tempSense));
  // The totals shown are not limited: the committed value stops at 250, the scene's sum does not.
  int brainTotal = _brain + _tempBrain;
  int senseTotal = _sense + _tempSense;
  // Copied because co_await gives up control inside the loop, and showStatus could change before
  // it resumes.
  auto blocks = showStatus;
  for (auto& [block, shown] : blocks) {
    if (!shown) continue;
    auto fade = FadeInChildSequential(block, delayBetweenStatus);
    // When waiting, a block with 3 children at 0.2 seconds each holds the next one back for 0.6
    // seconds. Otherwise the blocks start together and the counters follow at once.
    if (_waitForEachStatus) co_await fade;
    else fade.Forget();
  }
  // Keeps the counters from starting on a screen destroyed during the fades.
  token.ThrowIfCancellationRequested();
  CountTo(&GameResultController::_brain, brainTotal, brainTxt, false);
  CountTo(&GameResultController::_sense, senseTotal, senseTxt, false);
  CountTo(&GameResultController::_tempBrain, 0, tempBrainTxt, true);
  CountTo(&GameResultController::_tempSense, 0, tempSenseTxt, true);
}

// Tweens one member from its current value to end, writing each rounded step to the member and the
// text. With _brain at 40 and _tempBrain at 3, one counter climbs from 40 to 43 while the other
// falls from 3 to 0. The callbacks hold weak references, so they prolong the life of neither
// controller nor text.
void GameResultController::CountTo(int GameResultController::*value, int end, const Engine::Ref<Engine::Text>& text,
                                   bool isGain) {
  std::weak_ptr<Engine::Component> weak = shared_from_this();
  auto mine = [weak] { return std::static_pointer_cast<GameResultController>(weak.lock()); };
  std::weak_ptr<Engine::Text> weakText = text;
  // Without a text the controller is the target, so the member still gets counted.
  Engine::TweenTarget target = text ? Engine::TweenTarget(text) : Engine::TweenTarget(shared_from_this());
  auto counter = Engine::Tweens::To<double>(
      [mine, value] {
        auto self = mine();
        return self ? static_cast<double>((*self).*value) : 0.0;
      },
      [mine, value, weakText, isGain](double v) {
        auto self = mine();
        if (!self) return;
        int shown = static_cast<int>(std::lround(v));
        (*self).*value = shown;
        if (auto t = weakText.lock()) t->SetText(isGain ? GainText(shown) : std::to_string(shown));
      },
      static_cast<double>(end), CounterDuration, target);
  // A used-up gain fades out half a second after it reaches "0"; the totals stay.
  if (isGain && text)
    counter.OnComplete([weakText] {
      if (auto t = weakText.lock()) Engine::UITweens::Fade(t, 0.0f, 0.5).SetDelay(0.5);
    });
}

Engine::Task<void> GameResultController::FadeInChildSequential(Engine::Ref<Engine::GameObject> parent, double delay) {
  auto self = shared_from_this();
  auto token = _lifetime.Token();
  if (!Engine::Alive(parent)) co_return;
  parent->SetActive(true);
  auto children = parent->Children();
  // All children are hidden first, so none shows ahead of its turn.
  for (auto& child : children) child->SetActive(false);
  for (auto& child : children) {
    // Checked on each round, because a child may have been destroyed during the previous wait.
    if (!Engine::Alive(child)) continue;
    auto group = child->GetComponent<Engine::CanvasGroup>();
    if (!group) group = child->AddComponent<Engine::CanvasGroup>();
    // Alpha drops to 0 before activation, so the child never appears at full strength first. At a
    // delay of 0.2 seconds against a fade of 0.5, neighbouring fades overlap.
    group->SetAlpha(0);
    child->SetActive(true);
    Engine::UITweens::Fade(group, 1.0f, 0.5);
    auto wait = Engine::Delay(delay, token);
    co_await wait;
  }
}

void GameResultController::EnableNext() {
  if (_leaving || !_uiGameResult || !_uiGameResult->_nextButton) return;
  auto& next = *_uiGameResult->_nextButton;
  next.SetInteractable(true);
  next.Select();
  if (auto focus = next.GetComponent<UIFocusAnimation>()) focus->Focus();
}

void GameResultController::GotoGameMap() {
  // One press leaves: a second would open a second map or write the new-game-plus slot twice.
  if (_leaving) return;
  _leaving = true;
  if (_uiGameResult && _uiGameResult->_nextButton) _uiGameResult->_nextButton->SetInteractable(false);
  Leave().Forget();
}

Engine::Task<void> GameResultController::Leave() {
  auto self = shared_from_this();
  auto token = _lifetime.Token();
  auto wait = Engine::Delay(0.5, token);
  co_await wait;
  GamePlayEvents::OnResetTempData().OnNext({});
  if (!StoryStore::Variable("IsNewGamePlus").AsBool()) {
    GamePlayEvents::OnOpenDaySelector().OnNext({});
  } else {
    // The watchers go before SetNewGamePlus runs, so none of them reacts to what it does.
    if (auto* system = StoryStore::System()) system->Watchers().RemoveAll();
    auto save = GameSave::Instance()->SetNewGamePlus();
    co_await save;
    auto settle = Engine::Delay(0.1, token);
    co_await settle;
    GamePlayEvents::OnToMainMenu().OnNext({});
  }
  if (auto state = GamePlayManager::Instance()->GameState) state->RemoveState(ActiveStateEnum::Result);
  if (!_uiGameResult) co_return;
  _uiGameResult->ResetStatusText();
  if (UIManager::ForceFocusUI() == _uiGameResult.get()) _uiGameResult->RequestResetFocusPanel();
  _uiGameResult->Dispose();
}

void GameResultController::ClearAllGameResultTweens() {
  for (auto& [block, shown] : showStatus) {
    (void)shown;
    if (!Engine::Alive(block)) continue;
    Engine::Tweens::Kill(block);
    for (auto& child : block->Children()) {
      Engine::Tweens::Kill(child);
      // The sequential fades target the CanvasGroup, not its object, so the group needs a call of
      // its own.
      if (auto group = child->GetComponent<Engine::CanvasGroup>()) Engine::Tweens::Kill(group);
    }
  }
  if (!_uiGameResult || !_uiGameResult->ContentTransform) return;
  for (auto& card : _uiGameResult->ContentTransform->Owner().Children()) {
    Engine::Tweens::Kill(card);
    if (auto controller = card->GetComponent<CharacterUIContentController>()) Engine::Tweens::Kill(controller);
    if (auto view = card->GetComponent<CharacterUIContent>(); view && view->_relationSlider)
      Engine::Tweens::Kill(view->_relationSlider);
  }
}

}  // namespace Halfday
