/*
 * Joins a routine and its callback into one routine and starts that on a shared host object,
 * looked up again for each call.
 */
#include "core/utils/StaticCoroutine.h"

#include "engine/kernel/Runtime.h"

namespace Halfday {

namespace {
// Both parameters are taken by value, so the coroutine's frame owns them while it is suspended.
Engine::Routine RunThenComplete(Engine::Routine routine, std::function<void()> onComplete) {
  co_await routine;
  // Calling an empty std::function would throw.
  if (onComplete) onComplete();
}
}  // namespace

Engine::Ref<StaticCoroutine> StaticCoroutine::Instance() {
  if (Engine::Alive(_instance)) return _instance;
  auto object = Engine::GameObject::Create("StaticCoroutine");
  _instance = object->AddComponent<StaticCoroutine>();
  Engine::Runtime::Current().Scenes().KeepAlive(object);
  return _instance;
}

Engine::RoutineHandle StaticCoroutine::DoCoroutine(Engine::Routine routine, std::function<void()> onComplete) {
  return Instance()->StartRoutine(RunThenComplete(std::move(routine), std::move(onComplete)));
}

}  // namespace Halfday
