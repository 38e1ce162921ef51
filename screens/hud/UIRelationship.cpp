/*
 * Turns a dial to angles measured from one fixed rest angle. Wake stores the dial's angle, and
 * UpdatePercent aims from that stored value rather than from where the dial now stands, so
 * repeated calls do not add up. The tween reads and writes the dial through DialAngle and
 * SetDialAngle, and Show takes the same path with no duration.
 */
#include "screens/hud/UIRelationship.h"

#include "engine/tween/Tweens.h"

#include <cmath>

namespace Halfday {

namespace {

// fmod keeps the sign of its input, so a negative remainder is lifted by one turn: -390 leaves
// -30, which becomes 330.
float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  return d < 0 ? d + 360.0f : d;
}

}  // namespace

void UIRelationship::DescribeFields(Engine::FieldList<UIRelationship>& f) {
  DescribeBaseFields(f);
  f.Add("_maxAngle", &UIRelationship::_maxAngle);
  f.Add("_offsetMinAngle", &UIRelationship::_offsetMinAngle);
  f.Add("_offsetMaxAngle", &UIRelationship::_offsetMaxAngle);
  f.Add("_dial", &UIRelationship::_dial);
  f.Add("_duration", &UIRelationship::_duration);
  f.Add("_ease", &UIRelationship::_ease);
}

void UIRelationship::Wake() {
  BaseUI::Wake();
  _restAngle = DialAngle();
}

// For a turn about z alone, q.z is sin(a/2) and q.w is cos(a/2), so twice their atan2 is the
// angle. A turn of -90 reads as 270.
float UIRelationship::DialAngle() const {
  if (!Engine::Alive(_dial)) return 0;
  const Engine::Quaternion& q = _dial->Owner().LocalTransform().LocalRotation;
  return Wrap360(2.0f * std::atan2(q.z, q.w) * 180.0f / 3.14159265358979f);
}

void UIRelationship::SetDialAngle(float degrees) const {
  if (Engine::Alive(_dial)) _dial->Owner().LocalTransform().LocalRotation = Engine::Quaternion::Euler({0, 0, degrees});
}

void UIRelationship::Show(float fadeDuration) {
  BaseUI::Show(fadeDuration);
  UpdatePercent(0, 0);
}

// With a rest of 90, _maxAngle 270 and no offset, 50 % gives 90 - 135 = -45, wrapped to 315. The
// percentage is not clamped.
void UIRelationship::UpdatePercent(float percent, float duration) {
  _currentPercent = percent;
  _currentAngle = _maxAngle * percent * 0.01f;
  if (!Engine::Alive(_dial)) return;
  auto dialObject = _dial->Owner().shared_from_this();
  // Tweens started below are bound to the dial's object. A turn left running would keep writing
  // over the new angle, even after a direct jump.
  Engine::Tweens::Kill(dialObject);
  Engine::Tweens::Kill(_dial);
  // Clockwise on screen is a negative turn about z (y up).
  float target = Wrap360(_restAngle - (_currentAngle + _offsetMinAngle));
  if (duration <= 0) {
    SetDialAngle(target);
    return;
  }
  std::weak_ptr<UIRelationship> weak = std::static_pointer_cast<UIRelationship>(shared_from_this());
  Engine::Tweens::To<float>(
      [weak] {
        auto self = weak.lock();
        return self ? self->DialAngle() : 0.0f;
      },
      [weak](float degrees) {
        if (auto self = weak.lock(); self && Engine::Alive(self)) self->SetDialAngle(degrees);
      },
      target, duration, dialObject)
      .SetEase(_ease);
}

}  // namespace Halfday
