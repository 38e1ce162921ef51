/*
 * Builds tweens and hands them to the current tween manager. The transform helpers wrap a getter
 * and a setter for one property in TransformTween, which passes them to Tweens::To; that creates
 * the value state and gives it to Detail::Start, the common entry that fills in ease and target
 * before registering. Killing and counting go straight to the manager and give 0 when there is
 * none.
 */
#include "engine/tween/Tweens.h"

#include "engine/tween/TweenManager.h"

namespace Engine {

namespace {
// Start copies this into each new state, so changing it leaves tweens already started as they are.
Ease g_defaultEase = Ease::OutQuad;

template <typename V, typename Get, typename Set>
Tween TransformTween(const Ref<GameObject>& object, V end, double duration, Get get, Set set) {
  // Both lambdas hold the object weakly, so a running tween does not keep it alive; once it is
  // gone the getter gives V{} and the setter does nothing.
  std::weak_ptr<GameObject> weak = object;
  return Tweens::To<V>(
      [weak, get]() -> V {
        auto o = weak.lock();
        return o ? get(*o) : V{};
      },
      [weak, set](V v) {
        if (auto o = weak.lock()) set(*o, v);
      },
      end, duration, object);
}
}  // namespace

Tween Detail::Start(std::shared_ptr<TweenState> state, TweenTarget target) {
  state->ease = g_defaultEase;
  state->target = std::move(target);
  if (auto* manager = TweenManager::Current())
    manager->Add(state);
  else
    state->finished = true;
  return Tween(std::move(state));
}

Tween Tweens::Fade(TweenTarget target, std::function<float()> getAlpha, std::function<void(float)> setAlpha,
                   float endAlpha, double duration) {
  return To<float>(std::move(getAlpha), std::move(setAlpha), endAlpha, duration, std::move(target));
}

Tween Tweens::Move(const Ref<GameObject>& object, Vector3 end, double duration) {
  return TransformTween(
      object, end, duration, [](GameObject& o) { return o.Position(); },
      [](GameObject& o, Vector3 v) { o.SetPosition(v); });
}

Tween Tweens::Scale(const Ref<GameObject>& object, Vector3 end, double duration) {
  return TransformTween(
      object, end, duration, [](GameObject& o) { return o.LocalTransform().LocalScale; },
      [](GameObject& o, Vector3 v) { o.LocalTransform().LocalScale = v; });
}

Tween Tweens::Rotate(const Ref<GameObject>& object, Quaternion end, double duration) {
  return TransformTween(
      object, end, duration, [](GameObject& o) { return o.LocalTransform().LocalRotation; },
      [](GameObject& o, Quaternion q) { o.LocalTransform().LocalRotation = q; });
}

Tween Tweens::Rotate(const Ref<GameObject>& object, Vector3 endEulerDegrees, double duration) {
  return Rotate(object, Quaternion::Euler(endEulerDegrees), duration);
}

Sequence Tweens::NewSequence() {
  auto state = std::make_shared<Detail::SequenceState>();
  // Start writes the default ease into the state, so Linear has to be set after it. The empty
  // target keeps the sequence out of reach of Kill by target.
  Detail::Start(state, {});
  state->ease = Ease::Linear;  // a sequence's own time runs straight; its tweens ease
  return Sequence(state);
}

int Tweens::Kill(const TweenTarget& target, bool complete) {
  auto* manager = Detail::TweenManager::Find();
  return manager ? manager->Kill(target, complete) : 0;
}

std::size_t Tweens::PlayingCount() {
  auto* manager = Detail::TweenManager::Find();
  return manager ? manager->PlayingCount() : 0;
}

void Tweens::SetDefaultEase(Ease ease) { g_defaultEase = ease; }
Ease Tweens::DefaultEase() { return g_defaultEase; }

}  // namespace Engine
