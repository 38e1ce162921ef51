#pragma once
// The running tweens of one runtime, advanced at its UpdateTweens point (after component
// updates) by the frame's game time, or unscaled time for tweens that ask for it. A tween
// started during a frame counts time from that frame's start, so one made in an update runs
// its first (zero-time) step in the same frame's tween stage; one made later waits for the
// next frame. Tweens started while the stage runs are first stepped in the next frame.
#include "engine/tween/TweenState.h"

#include <memory>
#include <vector>

namespace Engine {
class Runtime;
struct TimeState;

namespace Detail {

class TweenManager {
 public:
  // The current runtime's manager, made on first use; nullptr when no runtime runs (logged as
  // an error) or it is shutting down (tweens started then never run).
  static TweenManager* Current();
  // The current runtime's manager if it has one.
  static TweenManager* Find();

  void Add(const std::shared_ptr<TweenState>& tween);
  int Kill(const TweenTarget& target, bool complete);
  std::size_t PlayingCount() const;

 private:
  explicit TweenManager(Runtime& runtime) : _runtime(runtime) {}
  void Update();
  void Compact();

  Runtime& _runtime;
  std::vector<std::shared_ptr<TweenState>> _tweens;
  int _passes = 0;
};

}  // namespace Detail
}  // namespace Engine
