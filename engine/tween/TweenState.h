#pragma once
// The state behind a Tween handle. A tween's timeline: its delay, then its loops of one
// duration each; Evaluate(e) puts it where it is e seconds after it was started (or placed in
// its sequence). Start values are read when the delay has passed.
#include "engine/tween/Ease.h"
#include "engine/tween/Interpolate.h"
#include "engine/tween/TweenTarget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

enum class LoopType {
  Restart,  // every loop runs from the start value to the end value
  Yoyo,     // every other loop runs back from the end value to the start value
};

namespace Detail {

class TweenState {
 public:
  virtual ~TweenState() = default;

  // Configuration.
  Ease ease = Ease::OutQuad;
  double delay = 0;
  int loops = 1;  // -1: forever
  LoopType loopType = LoopType::Restart;
  bool unscaledTime = false;
  TweenTarget target;
  std::function<void()> onComplete;

  // Progress.
  std::int64_t createdFrame = 0;
  double elapsed = 0;    // since it was started (top-level tweens)
  bool begun = false;    // the delay has passed and start values were read
  bool nested = false;   // owned by a sequence
  bool finished = false; // completed, killed or its target went away
  bool completed = false;

  virtual double LoopDuration() const = 0;
  // Delay and every loop; infinite for endless loops.
  double TotalDuration() const;
  bool Endless() const { return loops < 0 && LoopDuration() > 0; }

  // Applies the state at e seconds after start. True when e is at or past the end. Nothing is
  // applied while the target is gone.
  bool Evaluate(double e);
  // Ends it; with complete, jumps to the end and runs the completion callback.
  void Kill(bool complete);
  void Complete();  // marks it finished and completed and runs the callback (logged if it throws)

 protected:
  virtual void Begin() {}
  // pos in [0, LoopDuration()], loop the loop index, backwards on the return half of a yoyo.
  virtual void Apply(double pos, std::int64_t loop, bool backwards) = 0;
  virtual void OnFinished() {}
};

template <typename V>
class ValueTween final : public TweenState {
 public:
  ValueTween(std::function<V()> getter, std::function<void(V)> setter, V end, double duration)
      : _getter(std::move(getter)), _setter(std::move(setter)), _end(end), _duration(duration) {}
  double LoopDuration() const override { return _duration > 0 ? _duration : 0; }

 protected:
  void Begin() override { _start = _getter(); }
  void Apply(double pos, std::int64_t, bool) override {
    float t = _duration > 0 ? static_cast<float>(pos / _duration) : 1.0f;
    _setter(Interpolate(_start, _end, ApplyEase(ease, t)));
  }

 private:
  std::function<V()> _getter;
  std::function<void(V)> _setter;
  V _start{};
  V _end;
  double _duration;
};

class SequenceState final : public TweenState {
 public:
  struct Child {
    double at;
    std::shared_ptr<TweenState> tween;
    bool atEnd = false;
  };
  struct Callback {
    double at;
    std::function<void()> fn;
  };

  std::vector<Child> children;
  std::vector<Callback> callbacks;
  double length = 0;       // end of the last thing placed
  double lastStart = 0;    // where the last appended or inserted tween starts (for Join)

  double LoopDuration() const override { return length; }
  void Place(double at, const std::shared_ptr<TweenState>& tween);

 protected:
  void Apply(double pos, std::int64_t loop, bool backwards) override;
  void OnFinished() override;

 private:
  void RunCallbacks(double from, double to);  // those in (from, to]; from < 0 includes 0
  std::int64_t _lastLoop = -1;
  double _lastPos = -1;
  bool _lastBackwards = false;
};

// Logs a throwing tween callback or setter and carries on.
void LogTweenException(std::string_view what);

}  // namespace Detail
}  // namespace Engine
