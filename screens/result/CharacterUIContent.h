#pragma once
// A relationship card of the result screen: its view (portrait, heart, slider, name and text)
// and its controller, which animates the scene's change onto the slider. Every animation and
// wait of a card ends with the card: tweens target its parts, waits carry its token.
#include "engine/kernel/Cancellation.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <string>

namespace Halfday {

class CharacterUIContent : public Engine::Component {
  HALFDAY_COMPONENT(CharacterUIContent, "Halfday::CharacterUIContent")

 public:
  static void DescribeFields(Engine::FieldList<CharacterUIContent>& f) {
    f.Add("_characterImage", &CharacterUIContent::_characterImage);
    f.Add("_heartIcon", &CharacterUIContent::_heartIcon);
    f.Add("_relationSlider", &CharacterUIContent::_relationSlider);
    f.Add("_nameTxt", &CharacterUIContent::_nameTxt);
    f.Add("_relationshipTxt", &CharacterUIContent::_relationshipTxt);
  }

  Engine::Ref<Engine::Image> _characterImage;
  Engine::Ref<Engine::Image> _heartIcon;
  Engine::Ref<Engine::Slider> _relationSlider;
  Engine::Ref<Engine::Text> _nameTxt;
  Engine::Ref<Engine::Text> _relationshipTxt;
};

class CharacterUIContentController : public Engine::Component {
  HALFDAY_COMPONENT(CharacterUIContentController, "Halfday::CharacterUIContentController")

 public:
  static void DescribeFields(Engine::FieldList<CharacterUIContentController>& f) {
    f.Add("_portraitAtlas", &CharacterUIContentController::_portraitAtlas);
    f.Add("_increaseColor", &CharacterUIContentController::_increaseColor);
    f.Add("_decreaseColor", &CharacterUIContentController::_decreaseColor);
    f.Add("_delayStart", &CharacterUIContentController::_delayStart);
    f.Add("_delayTween", &CharacterUIContentController::_delayTween);
    f.Add("_durationTween", &CharacterUIContentController::_durationTween);
    f.Add("_sliderTime", &CharacterUIContentController::_sliderTime);
    f.Add("_scaleUpTime", &CharacterUIContentController::_scaleUpTime);
    f.Add("_scaleDownTime", &CharacterUIContentController::_scaleDownTime);
  }

  // The slider's maximum: Daska's scale is shorter than everyone else's.
  static float SliderMaximum(const std::string& actor) { return actor == "Daska" ? 75.0f : 155.0f; }

  // The atlas holding the actors' portraits, by the portrait names of the dialogue database.
  std::string _portraitAtlas = "CharacterPortraits";
  Engine::Color _increaseColor{1, 0, 0, 1};
  Engine::Color _decreaseColor{1, 1, 0, 1};
  float _delayStart = 1, _delayTween = 1, _durationTween = 1, _sliderTime = 1, _scaleUpTime = 1, _scaleDownTime = 1;

  // Shows the actor's card and, after _delayStart, animates its change: the card swells, the
  // slider moves to the new value while the change counts down to 0, then the card settles.
  // Ends after the wait; the animation runs on.
  Engine::Task<void> Setup(std::string actorName);
  // Writes the card text for the change still to show and the slider's value.
  void UpdateReleationshipText();

  const std::string& Actor() const { return _actor; }
  int TempRelationship() const { return _tempRelationship; }

 protected:
  void Wake() override { _characterUIContent = GetComponent<CharacterUIContent>(); }
  void OnDestroy() override { _lifetime.Cancel(); }

 private:
  void ShowPortrait();
  void Animate(int target);
  void SetHeartSpeed(float speed);

  std::string _actor;
  Engine::Ref<CharacterUIContent> _characterUIContent;
  int _tempRelationship = 0;
  Engine::CancellationTokenSource _lifetime;
};

}  // namespace Halfday
