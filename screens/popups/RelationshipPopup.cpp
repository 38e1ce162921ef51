/*
 * Leads both SetRelationship overloads into ShowChange, which picks the mark and the colour from
 * the sign; only the sprite overload touches the portrait.
 */
#include "screens/popups/RelationshipPopup.h"

#include <string>

namespace Halfday {

void RelationshipPopup::SetRelationship(std::shared_ptr<Engine::Sprite> characterSprite, int amount) {
  if (_characterImg) _characterImg->SetSprite(std::move(characterSprite));
  ShowChange(amount);
}

void RelationshipPopup::SetRelationship(const std::string&, int amount) { ShowChange(amount); }

void RelationshipPopup::ShowChange(int amount) {
  const bool increased = amount > 0;
  if (_increasedImg) _increasedImg->SetEnabled(increased);
  if (_decreasedImg) _decreasedImg->SetEnabled(!increased);
  if (_messageTxt) {
    // The number gets no plus sign: 5 shows as "5" and -3 as "-3".
    _messageTxt->SetText(std::to_string(amount));
    _messageTxt->SetColor(increased ? _increasedColor : _decreasedColor);
  }
}

}  // namespace Halfday
