#include "core/loadinglayer/SimplePopup.h"

#include "engine/kernel/Await.h"
#include "engine/tween/Tweens.h"

namespace Halfday {

namespace {
Engine::Task<void> DestroyAfter(Engine::Ref<Engine::GameObject> object, double seconds) {
  co_await Engine::Delay(seconds);
  if (Engine::Alive(object)) Engine::GameObject::Destroy(object);
}
}  // namespace

void SimplePopup::DescribeFields(Engine::FieldList<SimplePopup>& f) { DescribePopupFields(f); }

void SimplePopup::Moving() {
  if (!IsMoving) return;
  auto object = OwnerRef();
  Engine::Vector3 end = object->Position();
  end.x += _moveRectTransform.x;
  end.y += _moveRectTransform.y;
  const double linger = _destroyDuration;
  std::weak_ptr<Engine::GameObject> weak = object;
  Engine::Tweens::Move(object, end, _duration).SetEase(_ease).OnComplete([weak, linger] {
    if (auto target = weak.lock()) DestroyAfter(target, linger).Forget();
  });
}

void TextSimplePopup::DescribeFields(Engine::FieldList<TextSimplePopup>& f) {
  DescribePopupFields(f);
  f.Add("_messageTxt", &TextSimplePopup::_messageTxt);
}

void TextSimplePopup::SetText(const std::string& text) {
  if (Engine::Alive(_messageTxt)) _messageTxt->SetText(text);
}

}  // namespace Halfday
