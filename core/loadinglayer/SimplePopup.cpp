/*
 * Places a popup on the screen, tweens it by its offset and starts a delayed destruction when the
 * tween completes. SetRectPosition ends in Moving, which leaves the rest to the completion
 * callback and DestroyAfter. Set the offset, duration, ease and linger time before either call,
 * since Moving reads them once.
 */
#include "core/loadinglayer/SimplePopup.h"

#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/ui/Camera.h"
#include "engine/tween/Tweens.h"

namespace Halfday {

namespace {
Engine::Task<void> DestroyAfter(Engine::Ref<Engine::GameObject> object, double seconds) {
  co_await Engine::Delay(seconds);
  // Something else may have destroyed the object during the wait.
  if (Engine::Alive(object)) Engine::GameObject::Destroy(object);
}
}  // namespace

void SimplePopup::DescribeFields(Engine::FieldList<SimplePopup>& f) { DescribePopupFields(f); }

void SimplePopup::Moving() {
  if (!IsMoving) return;
  auto object = OwnerRef();
  // The end is relative to the current position, so placement must come first: from (100, 200) an
  // offset of (0, 50) leads to (100, 250), with z unchanged.
  Engine::Vector3 end = object->Position();
  end.x += _moveRectTransform.x;
  end.y += _moveRectTransform.y;
  const double linger = _destroyDuration;
  // The callback gets a weak object and a copied time, so it never touches this component.
  std::weak_ptr<Engine::GameObject> weak = object;
  Engine::Tweens::Move(object, end, _duration).SetEase(_ease).OnComplete([weak, linger] {
    if (auto target = weak.lock()) DestroyAfter(target, linger).Forget();
  });
}

void SimplePopup::SetRectPosition(Engine::Vector3 worldPosition) {
  const Engine::Camera* camera = Engine::Camera::Main();
  if (!camera) {
    Engine::Log::Error("SimplePopup '{}': no main camera to place it by; it stays where it is", Owner().Name());
  } else if (auto screen = camera->WorldToScreenPoint(worldPosition)) {
    Engine::Vector3 position = Owner().Position();
    position.x = screen->x;
    position.y = screen->y;
    Owner().SetPosition(position);
  } else {
    Engine::Log::Warning("SimplePopup '{}': its world position is behind the main camera; it stays where it is",
                         Owner().Name());
  }
  Moving();
}

void TextSimplePopup::DescribeFields(Engine::FieldList<TextSimplePopup>& f) {
  DescribePopupFields(f);
  f.Add("_messageTxt", &TextSimplePopup::_messageTxt);
}

void TextSimplePopup::SetText(const std::string& text) {
  if (Engine::Alive(_messageTxt)) _messageTxt->SetText(text);
}

}  // namespace Halfday
