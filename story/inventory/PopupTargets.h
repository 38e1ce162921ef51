#pragma once
// What the inventory's popups offer it. The popups are pooled screen objects taken by template
// key; the inventory drives whichever component on them offers these operations.
#include <string>

namespace Halfday {

// "MessagePopup" and "HPPopup".
class MessagePopupTarget {
 public:
  virtual ~MessagePopupTarget() = default;
  virtual void SetMessage(const std::string& message) = 0;
};

// "CharacerRelationshipPopup": the character's portrait (the database actor's portrait name)
// and the change of the relationship.
class RelationshipPopupTarget {
 public:
  virtual ~RelationshipPopupTarget() = default;
  virtual void SetRelationship(const std::string& portrait, int amount) = 0;
};

}  // namespace Halfday
