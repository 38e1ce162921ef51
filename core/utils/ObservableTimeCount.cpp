/*
 * Runs _countTime down by each frame's delta and reloads it from _intervalSecond after each firing
 * of the stream.
 */
#include "core/utils/ObservableTimeCount.h"

#include "engine/kernel/Runtime.h"

namespace Halfday {

Engine::Observable<Engine::Unit> ObservableTimeCount::OnStartCountDown(float time) {
  _countTime = time;
  _intervalSecond = time;
  _isActivated = true;
  if (!_onTimeCountEnd) _onTimeCountEnd = std::make_unique<Engine::Subject<Engine::Unit>>("ObservableTimeCount");
  return _onTimeCountEnd->AsObservable();
}

void ObservableTimeCount::Dispose() {
  Engine::GameObject::Destroy(shared_from_this());
}

void ObservableTimeCount::Update() {
  // _onTimeCountEnd is null until the first start; this check keeps OnNext from being reached
  // before then.
  if (!_isActivated) return;
  // With time 1 and 0.4 s frames the count goes 0.6, 0.2, -0.2, and the fourth frame fires.
  if (_countTime > 0) {
    _countTime -= static_cast<float>(Engine::Runtime::Current().Time().DeltaTime);
    return;
  }
  _onTimeCountEnd->OnNext();
  _countTime = _intervalSecond;
}

void ObservableTimeCount::OnDestroy() {
  if (_onTimeCountEnd) _onTimeCountEnd->OnCompleted();
}

}  // namespace Halfday
