#pragma once
// Starting and killing tweens. Every tween runs on the current runtime's frame loop (see
// TweenManager.h) with the default ease (OutQuad unless changed) and may name a target: tweens
// are killed by target, and a tween whose target is gone or destroyed ends quietly, without its
// end value or completion callback.
#include "engine/kernel/Object.h"
#include "engine/tween/Tween.h"

#include <functional>
#include <type_traits>

namespace Engine {

namespace Detail {
// Registers a new tween (ease, target) and returns its handle; finished at once without a runtime.
Tween Start(std::shared_ptr<TweenState> state, TweenTarget target);
}  // namespace Detail

class Tweens {
 public:
  // From getter's value (read when the delay has passed) to end over duration seconds.
  // V is float, double, Vector2, Vector3, Color or Quaternion.
  template <typename V>
  static Tween To(std::type_identity_t<std::function<V()>> getter, std::type_identity_t<std::function<void(V)>> setter,
                  V end, double duration, TweenTarget target = {}) {
    return Detail::Start(std::make_shared<Detail::ValueTween<V>>(std::move(getter), std::move(setter), end, duration),
                         std::move(target));
  }

  // Any alpha with a getter and a setter; the UI layer adds canvas-group and graphic fades.
  static Tween Fade(TweenTarget target, std::function<float()> getAlpha, std::function<void(float)> setAlpha,
                    float endAlpha, double duration);

  // World position, local scale and local rotation of an object's transform.
  static Tween Move(const Ref<GameObject>& object, Vector3 end, double duration);
  static Tween Scale(const Ref<GameObject>& object, Vector3 end, double duration);
  static Tween Rotate(const Ref<GameObject>& object, Quaternion end, double duration);
  static Tween Rotate(const Ref<GameObject>& object, Vector3 endEulerDegrees, double duration);

  static Sequence NewSequence();

  // Kills every running tween started with this target; returns how many.
  static int Kill(const TweenTarget& target, bool complete = false);
  // Running top-level tweens and sequences of the current runtime.
  static std::size_t PlayingCount();

  static void SetDefaultEase(Ease ease);
  static Ease DefaultEase();
};

}  // namespace Engine
