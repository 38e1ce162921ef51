#pragma once
// The relationship change ("CharacerRelationshipPopup"): a portrait, an increase or decrease
// mark and the change as text in the matching colour. It closes itself after its show and a
// hold (or by its close button).
#include "screens/popups/Popup.h"
#include "engine/ui/Sprite.h"
#include "story/inventory/PopupTargets.h"

#include <memory>

namespace Halfday {

class RelationshipPopup : public Popup, public RelationshipPopupTarget {
  HALFDAY_COMPONENT(RelationshipPopup, "Halfday::RelationshipPopup")

 public:
  static void DescribeFields(Engine::FieldList<RelationshipPopup>& f) {
    DescribePopupFields(f);
    f.Add("_characterImg", &RelationshipPopup::_characterImg);
    f.Add("_increasedImg", &RelationshipPopup::_increasedImg);
    f.Add("_decreasedImg", &RelationshipPopup::_decreasedImg);
    f.Add("_messageTxt", &RelationshipPopup::_messageTxt);
    f.Add("_increasedColor", &RelationshipPopup::_increasedColor);
    f.Add("_decreasedColor", &RelationshipPopup::_decreasedColor);
  }

  RelationshipPopup() { _closeAfterShown = 1.5f; }

  Engine::Ref<Engine::Image> _characterImg;
  Engine::Ref<Engine::Image> _increasedImg;
  Engine::Ref<Engine::Image> _decreasedImg;
  Engine::Ref<Engine::Text> _messageTxt;
  Engine::Color _increasedColor{0.2f, 0.8f, 0.3f, 1};
  Engine::Color _decreasedColor{0.9f, 0.25f, 0.25f, 1};

  // amount > 0 is an increase; 0 and below show the decrease mark.
  void SetRelationship(std::shared_ptr<Engine::Sprite> characterSprite, int amount);
  // The inventory's call, with the actor's portrait name. The content holds no portrait sprites
  // yet, so the template's own image stays.
  void SetRelationship(const std::string& portrait, int amount) override;

 private:
  void ShowChange(int amount);
};

}  // namespace Halfday
