/*
 * Fills a character's result card and plays the relationship change on it. Setup reads the stored
 * value and the pending change, draws the card at the old value, waits for _delayStart and calls
 * Animate only if the change is not zero. Animate chains its tweens by completion: the card grows,
 * then the slider runs to the new total while a counter brings _tempRelationship to 0, and the
 * slider's end leads to the shrink. The counter redraws the text at each step.
 */
#include "screens/result/CharacterUIContent.h"

#include "engine/dialogue/DialogueManager.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/localization/Localization.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/SpriteAtlasLibrary.h"
#include "engine/ui/UITweens.h"
#include "screens/result/RelationshipText.h"
#include "story/state/StoryStore.h"

#include <cmath>

namespace Halfday {

namespace {
constexpr float kBusyHeartSpeed = 1.618f;
constexpr const char* kNameTable = "GoogleLocalTable";
}  // namespace

Engine::Task<void> CharacterUIContentController::Setup(std::string actorName) {
  // Keeps the controller alive across the wait below, so the members read after it still exist.
  auto self = shared_from_this();
  _actor = std::move(actorName);
  int base = StoryStore::ActorField(_actor, "Relationship").AsInt();
  int change = StoryStore::ActorField(_actor, "TempRelationship").AsInt();
  _tempRelationship = change;
  auto view = _characterUIContent;
  ShowPortrait();
  if (view && view->_relationSlider) {
    // The maximum is set before the value, so the value is placed in this actor's range and not in
    // the one the slider had before.
    view->_relationSlider->SetMaxValue(SliderMaximum(_actor));
    view->_relationSlider->SetValue(static_cast<float>(base));
  }
  if (view && view->_nameTxt) {
    auto& localization = Engine::Localization::LocalizationSystem::Current();
    // The key is the prefix joined with the actor's name: an actor called Teyra is looked up as
    // stxt_Name_Teyra.
    view->_nameTxt->SetText(localization.GetString(kNameTable, "stxt_Name_" + _actor));
    if (const auto* locale = localization.SelectedLocale()) view->_nameTxt->SetLanguage(locale->Code);
  }
  UpdateReleationshipText();
  auto wait = Engine::Delay(_delayStart, _lifetime.Token());
  co_await wait;
  // The card may be destroyed during the wait, hence the second condition. With a stored value of
  // 40 and a change of -5, the slider has stood at 40 and Animate gets 35.
  if (change != 0 && !Owner().IsDestroyed()) Animate(base + change);
}

void CharacterUIContentController::Animate(int target) {
  SetHeartSpeed(kBusyHeartSpeed);
  // The tween callbacks capture only this weak pointer, so each one locks it again and gives up
  // once the controller is gone.
  std::weak_ptr<Engine::Component> weak = shared_from_this();
  auto card = OwnerRef();
  auto mine = [weak] { return std::static_pointer_cast<CharacterUIContentController>(weak.lock()); };
  Engine::Tweens::Scale(card, {1.1f, 1.1f, 1.1f}, _scaleUpTime)
      .SetEase(Engine::Ease::OutElastic)
      .OnComplete([mine, target] {
        auto self = mine();
        if (!self || self->Owner().IsDestroyed()) return;
        auto slider = self->_characterUIContent ? self->_characterUIContent->_relationSlider : nullptr;
        if (slider) {
          Engine::UITweens::SliderValue(slider, static_cast<float>(target), self->_sliderTime)
              .SetEase(Engine::Ease::OutExpo)
              .OnComplete([mine] {
                auto settled = mine();
                if (!settled) return;
                // A slider slower than the counter would leave the text on a passing value.
                settled->UpdateReleationshipText();
                Engine::Tweens::Scale(settled->OwnerRef(), {1, 1, 1}, settled->_scaleDownTime)
                    .SetDelay(settled->_delayTween)
                    .OnComplete([mine] {
                      if (auto done = mine()) done->SetHeartSpeed(1);
                    });
              });
        }
        std::shared_ptr<Engine::Component> counted = self;
        // Runs beside the slider tween with a duration of its own, so either of the two may end
        // first.
        Engine::Tweens::To<double>(
            [mine] {
              auto c = mine();
              return c ? static_cast<double>(c->_tempRelationship) : 0.0;
            },
            [mine](double v) {
              auto c = mine();
              if (!c) return;
              // Rounds to the nearest whole number, where a plain cast would drop the fraction:
              // -4.6 becomes -5, not -4.
              c->_tempRelationship = static_cast<int>(std::lround(v));
              c->UpdateReleationshipText();
            },
            0.0, self->_durationTween, counted);
      });
}

void CharacterUIContentController::ShowPortrait() {
  auto* system = StoryStore::System();
  const auto* actor = system ? system->Database().FindActor(_actor) : nullptr;
  auto* library = Engine::SpriteAtlasLibrary::Current();
  // Without a UI system nothing is drawn; an actor without a portrait keeps the card's picture.
  if (!actor || actor->Portrait.empty() || !library || !_characterUIContent || !_characterUIContent->_characterImage)
    return;
  std::string error;
  auto sprite = library->FindSprite(_portraitAtlas, actor->Portrait, &error);
  if (!sprite) {
    Engine::Log::Error("The card of {}: the portrait '{}' of atlas '{}' is not available ({}); the card's picture stays",
                       _actor, actor->Portrait, _portraitAtlas, error);
    return;
  }
  auto& image = *_characterUIContent->_characterImage;
  image.SetSprite(std::move(sprite));
  // White leaves the sprite's own colours unchanged, whatever tint the card's picture had.
  image.SetColor({1, 1, 1, 1});
}

void CharacterUIContentController::UpdateReleationshipText() {
  if (!_characterUIContent || !_characterUIContent->_relationshipTxt) return;
  auto& text = *_characterUIContent->_relationshipTxt;
  auto slider = _characterUIContent->_relationSlider;
  // Without a slider the text is built from a value of 0 and the maximum computed for the actor.
  float value = slider ? slider->Value() : 0.0f;
  text.SetText(RelationshipText(_tempRelationship, value, slider ? slider->MaxValue() : SliderMaximum(_actor)));
  // At exactly 0 neither branch runs and the colour stays: a change of 5 that has counted down to
  // 0 still shows the increase colour.
  if (_tempRelationship > 0) text.SetColor(_increaseColor);
  else if (_tempRelationship < 0) text.SetColor(_decreaseColor);
}

void CharacterUIContentController::SetHeartSpeed(float speed) {
  if (!_characterUIContent || !_characterUIContent->_heartIcon) return;
  // Each card's heart beats on its own: the shared material stays untouched.
  _characterUIContent->_heartIcon->InstanceMaterial().SetFloat("_Speed", speed);
}

}  // namespace Halfday
