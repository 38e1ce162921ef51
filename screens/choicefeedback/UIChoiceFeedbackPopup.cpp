/*
 * Shows the changes after a choice as sliding blocks. The callback registered at the end fetches
 * the popup, writes the diffs and calls ShowPopup, which checks the gate and starts the Showing
 * coroutine at most once per enable. Showing waits, reads the diffs, lets the layout place the
 * blocks, slides them with TweenSingleParent and ends in DisposePopup. The waits share the token
 * of _lifetime, and the places that cancel it also clear _instance, so a later request does not
 * find a finished popup.
 */
#include "screens/choicefeedback/UIChoiceFeedbackPopup.h"

#include "core/game/GameManager.h"
#include "core/keys/CanvasKeys.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/ui/UIManager.h"
#include "debug/flags/DebugManager.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/SpriteAtlasLibrary.h"
#include "engine/ui/UITweens.h"
#include "screens/opentimeline/UIOpenTimeline.h"
#include "story/state/GameState.h"
#include "story/state/GameplayRecords.h"
#include "story/state/PlayerStatusModel.h"

#include <algorithm>
#include <cmath>

namespace Halfday {

namespace {

namespace Log = Engine::Log;

bool HasNewGamePlus() {
  auto center = PersistentDataCenter::Instance();
  auto record = center ? center->GameplayData() : nullptr;
  return record && record->Data && record->Data->HasNewGamePlus;
}

// A missing manager or game state counts as neither screen open, so it does not close the gate.
bool ResultOrMapOpen() {
  if (!GamePlayManager::HasInstance()) return false;
  auto state = GamePlayManager::Instance()->GameState;
  if (!state) return false;
  const auto& states = state->ActiveStates;
  return std::find(states.begin(), states.end(), ActiveStateEnum::Result) != states.end() ||
         std::find(states.begin(), states.end(), ActiveStateEnum::Map) != states.end();
}

// Adds only the plus, because to_string writes the minus itself: 3 gives "+3", -2 gives "-2" and 0
// stays "0".
std::string Signed(long long value) { return (value >= 1 ? "+" : "") + std::to_string(value); }

}  // namespace

Engine::Ref<UIChoiceFeedbackPopup> UIChoiceFeedbackPopup::Instance() {
  // A popup marked _disposed is passed over even while its object is still alive.
  if (auto stored = _instance.lock(); stored && Engine::Alive(stored) && !stored->_disposed) return stored;
  auto pools = ObjectPoolManager::Instance();
  auto object = pools->Get(std::string(CanvasKeys::CHOICE_FEEDBACK_POPUP), RootName::UI, true);
  if (!object) return nullptr;
  auto popup = object->GetComponent<UIChoiceFeedbackPopup>();
  if (!popup) {
    Log::Error("The pool '{}' gave '{}' without a UIChoiceFeedbackPopup", CanvasKeys::CHOICE_FEEDBACK_POPUP,
               object->Name());
    Engine::GameObject::Destroy(object);
    return nullptr;
  }
  _instance = popup;
  return popup;
}

// A max of 0 gives "0" percent instead of a division by zero. The plus follows diff and not the
// rounded number: 1 of 4 gives "+25%", while 1 of 400 is 0.25 and gives "+0%".
std::string UIChoiceFeedbackPopup::RelationshipText(int diff, int max) {
  // Single precision on purpose: 1 of 40 is exactly 2.5 there and rounds to 2.
  const float percent = max != 0 ? static_cast<float>(diff) / static_cast<float>(max) * 100.0f : 0.0f;
  return (diff >= 1 ? "+" : "") + std::to_string(static_cast<long long>(std::nearbyint(percent))) + "%";
}

std::string UIChoiceFeedbackPopup::StatText(int diff) { return Signed(diff); }

void UIChoiceFeedbackPopup::Wake() {
  if (auto stored = _instance.lock(); stored && stored.get() != this && Engine::Alive(stored) && !stored->_disposed) {
    Log::Warning("UIChoiceFeedbackPopup: '{}' is a second popup; it is destroyed", Owner().Name());
    // The flag makes OnEnable return early, so the duplicate cannot take over _instance before it
    // is gone.
    _disposed = true;
    Engine::GameObject::Destroy(OwnerRef());
    return;
  }
  _instance = std::static_pointer_cast<UIChoiceFeedbackPopup>(shared_from_this());
  BaseUI::Wake();
}

void UIChoiceFeedbackPopup::OnEnable() {
  if (_disposed) return;
  BaseUI::OnEnable();
  // OnDisable cleared the pointer, so a popup that is enabled again has to claim it anew.
  _instance = std::static_pointer_cast<UIChoiceFeedbackPopup>(shared_from_this());
  // A cancelled source stays cancelled, so each enable needs a new one or the first wait of
  // Showing would end at once.
  _lifetime = Engine::CancellationTokenSource();
  RelationshipDiff = SenseDiff = BrainDiff = 0;
  _hasBeenRequestedToShow = false;
  if (_choiceFeedbackLayoutGroup) {
    _choiceFeedbackLayoutGroup->SetEnabled(true);
    auto padding = _choiceFeedbackLayoutGroup->padding;
    padding.top = 0;
    _choiceFeedbackLayoutGroup->SetPadding(padding);
  }
  for (auto* block : {&_relationshipParent, &_senseParent, &_brainParent})
    if (Engine::Alive(*block)) (*block)->Owner().SetActive(false);
}

void UIChoiceFeedbackPopup::OnDisable() {
  _lifetime.Cancel();
  Forget();
}

void UIChoiceFeedbackPopup::OnDestroy() {
  _lifetime.Cancel();
  Forget();
}

void UIChoiceFeedbackPopup::Forget() {
  // Clears the pointer only if it names this popup, so the end of a duplicate leaves the kept one
  // registered.
  if (_instance.lock().get() == this) _instance.reset();
}

bool UIChoiceFeedbackPopup::GateOpen() {
  // The debug flag opens the gate before the other conditions are looked at.
  if (DebugManager::Instance()->ForceEnableChoiceFeedback) return true;
  return HasNewGamePlus() && GameManager::Instance()->CurrentScene == SceneEnum::GamePlay && !ResultOrMapOpen();
}

// The first live UIOpenTimeline decides: an alpha of 0.5 gives 275, while 0.1 or a missing canvas
// group gives 120. Without such a screen the padding is 0.
float UIChoiceFeedbackPopup::TopPadding() {
  for (const auto& ui : UIManager::Instance()->UICollection()) {
    if (!Engine::Alive(ui)) continue;
    auto buttons = std::dynamic_pointer_cast<UIOpenTimeline>(ui);
    if (!buttons) continue;
    const auto& group = buttons->CanvasGroup();
    return group && group->Alpha() > VisibleAlpha ? PaddingBelowFlowchartButtons : PaddingWithoutFlowchartButtons;
  }
  return 0;
}

void UIChoiceFeedbackPopup::ShowPopup() {
  // A failed gate ends a showing under way too: the popup goes with it.
  if (!GateOpen()) {
    DisposePopup();
    return;
  }
  // The request flag stays set until the next enable, so further calls start no second coroutine.
  if (_disposed || _hasBeenRequestedToShow) return;
  _hasBeenRequestedToShow = true;
  Showing().Forget();
}

void UIChoiceFeedbackPopup::SetRelationshipIcon(int diff) {
  if (!_relationshipIcon) return;
  auto* library = Engine::SpriteAtlasLibrary::Current();
  if (_relationshipSprites.empty() && library) {
    for (const auto& name : _relationshipSpriteNames) {
      std::string error;
      auto sprite = library->FindSprite(_relationshipSpriteAtlas, name, &error);
      if (!sprite) Log::Error("UIChoiceFeedbackPopup: the sprite '{}' is not available ({})", name, error);
      // A sprite that was not found is stored as null to keep the others at their index. The list
      // is then no longer empty, so the lookup is not repeated.
      _relationshipSprites.push_back(std::move(sprite));
    }
  }
  const std::size_t index = diff < 1 ? 1 : 0;
  if (index < _relationshipSprites.size() && _relationshipSprites[index])
    _relationshipIcon->SetSprite(_relationshipSprites[index]);
}

Engine::Task<void> UIChoiceFeedbackPopup::Showing() {
  // Holds the component alive while the coroutine is suspended.
  auto self = shared_from_this();
  auto token = _lifetime.Token();
  // Requests within this wait only change the diffs read below.
  auto request = Engine::Delay(RequestWait, token);
  co_await request;
  // The screen stays hidden while the blocks are switched, filled and placed; Show(0) below brings
  // it back.
  Hide(0);
  auto hidden = Engine::NextFrame(token);
  co_await hidden;

  if (_choiceFeedbackLayoutGroup) {
    auto padding = _choiceFeedbackLayoutGroup->padding;
    padding.top = TopPadding();
    _choiceFeedbackLayoutGroup->SetPadding(padding);
  }
  struct Block {
    Engine::Ref<Engine::RectTransform> Rect;
    bool Active;
  };
  // Active is fixed here, so the slides follow this choice even if a new request rewrites the
  // diffs during the waits below.
  const Block blocks[] = {
      {_relationshipParent, RelationshipDiff != 0}, {_senseParent, SenseDiff != 0}, {_brainParent, BrainDiff != 0}};
  for (const auto& block : blocks)
    if (Engine::Alive(block.Rect)) block.Rect->Owner().SetActive(block.Active);
  if (RelationshipDiff == 0 && SenseDiff == 0 && BrainDiff == 0) {
    DisposePopup();
    co_return;
  }
  if (RelationshipDiff != 0) {
    SetRelationshipIcon(RelationshipDiff);
    if (_relationshipDiffText) _relationshipDiffText->SetText(RelationshipText(RelationshipDiff, RelationshipMax));
  }
  if (SenseDiff != 0 && _senseDiffText) _senseDiffText->SetText(StatText(SenseDiff));
  if (BrainDiff != 0 && _brainDiffText) _brainDiffText->SetText(StatText(BrainDiff));

  // The layout places the active blocks before the end of the frame.
  auto laidOut = Engine::Yield(Engine::Timing::EndOfFrame, token);
  co_await laidOut;
  // The layout places its children at every frame's pass: off now, so the slides keep their
  // positions (the next enable turns it on again).
  if (_choiceFeedbackLayoutGroup) _choiceFeedbackLayoutGroup->SetEnabled(false);
  std::vector<std::pair<Engine::Ref<Engine::RectTransform>, Engine::Vector2>> listed;
  for (const auto& block : blocks) {
    if (!block.Active || !Engine::Alive(block.Rect)) continue;
    // Remembers the place the layout gave, then moves the block aside by OffsetX: one placed at x
    // 40 starts at 290 and slides back to 40.
    const Engine::Vector2 placed = block.Rect->AnchoredPosition();
    block.Rect->SetAnchoredPosition({placed.x + OffsetX, placed.y});
    listed.emplace_back(block.Rect, placed);
  }
  auto frame = Engine::NextFrame(token);
  co_await frame;
  Show(0);
  std::vector<Engine::Task<void>> slides;
  for (const auto& [rect, place] : listed) {
    // Three blocks start at about 0, 0.333 and 0.666 s. Each takes 0.333 + 2 + 0.333 s, so the
    // last ends after about 3.33 s.
    slides.push_back(TweenSingleParent(rect, place));
    auto stagger = Engine::Delay(DelayBetweenParent, token);
    co_await stagger;
  }
  // All slides must be over before DisposePopup, which kills the tweens still running on the
  // blocks.
  for (auto& slide : slides) co_await slide;
  DisposePopup();
}

Engine::Task<void> UIChoiceFeedbackPopup::TweenSingleParent(Engine::Ref<Engine::RectTransform> parent,
                                                            Engine::Vector2 finalPos) {
  auto self = shared_from_this();
  auto token = _lifetime.Token();
  if (!Engine::Alive(parent)) co_return;
  Engine::UITweens::AnchorPositionX(parent, finalPos.x, PopupTweenInDurationPerParent).SetEase(Engine::Ease::OutBack);
  // The tween itself is not awaited; a delay of the same length stands for its end and can be
  // cancelled by the token.
  auto in = Engine::Delay(PopupTweenInDurationPerParent, token);
  co_await in;
  auto hold = Engine::Delay(PopupDurationPerParent, token);
  co_await hold;
  Engine::UITweens::AnchorPosition(parent, {finalPos.x + OffsetX, finalPos.y}, PopupTweenOutDurationPerParent)
      .SetEase(Engine::Ease::InBack);
  auto out = Engine::Delay(PopupTweenOutDurationPerParent, token);
  co_await out;
}

void UIChoiceFeedbackPopup::DisposePopup() {
  if (_disposed) return;
  // Set before the rest, so a second call returns at once and Instance no longer hands this popup
  // out.
  _disposed = true;
  _lifetime.Cancel();
  Forget();
  // Cancelling the token ends the waits but not the tweens, so those are killed block by block.
  for (auto* block : {&_relationshipParent, &_senseParent, &_brainParent})
    if (*block) Engine::Tweens::Kill(*block);
  Dispose();
}

void RegisterChoiceFeedbackComponents() {
  Engine::ComponentRegistry::Global().Register<UIChoiceFeedbackPopup>();
  PlayerStatusModel::SetChoiceFeedbackPopup([](const ChoiceFeedback& feedback) {
    // The popup is fetched before the gate is checked, so with a closed gate ShowPopup disposes it
    // again.
    auto popup = UIChoiceFeedbackPopup::Instance();
    if (!popup) {
      Log::Warning("PlayerStatusModel: no choice-feedback popup in the pool '{}'; the feedback is skipped",
                   CanvasKeys::CHOICE_FEEDBACK_POPUP);
      return;
    }
    // The values replace the earlier ones and are not added up: +2 followed by +1 before Showing
    // reads them shows "+1" for a stat. They are written before ShowPopup so that the showing
    // finds them.
    popup->RelationshipDiff = feedback.RelationshipDiff;
    popup->RelationshipMax = feedback.RelationshipMax;
    popup->SenseDiff = feedback.SenseDiff;
    popup->BrainDiff = feedback.BrainDiff;
    popup->ShowPopup();
  });
}

}  // namespace Halfday
