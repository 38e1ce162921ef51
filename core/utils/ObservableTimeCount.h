#pragma once
// A repeating countdown: after OnStartCountDown(t) the stream fires on the first frame after t
// seconds of game time have run out, then again every t seconds (each period plus about one
// frame). The stream completes when the component is destroyed.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Subject.h"

#include <memory>

namespace Halfday {

class ObservableTimeCount : public Engine::Component {
  HALFDAY_COMPONENT(ObservableTimeCount, "Halfday::ObservableTimeCount")

 public:
  // Starts (or restarts, on the same stream) the countdown of time seconds.
  Engine::Observable<Engine::Unit> OnStartCountDown(float time);
  // Destroys this component, which completes the stream.
  void Dispose();

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<Engine::Subject<Engine::Unit>> _onTimeCountEnd;
  float _countTime = 0;
  float _intervalSecond = 0;
  bool _isActivated = false;
};

}  // namespace Halfday
