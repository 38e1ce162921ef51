#pragma once
// Handles to running tweens and sequences. Copies refer to the same tween; an empty or
// finished handle ignores every call. Configure a tween before its first step (and before
// placing it in a sequence): its start values are read when its delay has passed.
#include "engine/kernel/Cancellation.h"
#include "engine/kernel/Task.h"
#include "engine/tween/TweenState.h"

#include <functional>
#include <memory>

namespace Engine {

class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<Detail::TweenState> state) : _state(std::move(state)) {}

  Tween& SetEase(Ease ease);
  Tween& SetDelay(double seconds);
  // loops: how many times it runs (-1: forever). A yoyo's even loops run back to the start.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // Counts unscaled time, so it runs while the game is paused by time scale.
  Tween& SetUnscaledTime(bool unscaled = true);
  Tween& OnComplete(std::function<void()> callback);

  // Ends it without its end value or completion callback; with complete, jumps to the end and
  // completes it. A tween inside a sequence is controlled through its sequence.
  void Kill(bool complete = false);

  bool IsValid() const { return _state != nullptr; }
  bool IsActive() const { return _state && !_state->finished; }
  bool IsComplete() const { return _state && _state->completed; }
  double Duration() const { return _state ? _state->LoopDuration() : 0; }

  // Resumes the awaiting task at the first update stage after the tween ended: true when it
  // completed, false when it was killed without completing or its target went away. The token
  // cancels the wait (OperationCanceledException), not the tween.
  Task<bool> AwaitCompletion(CancellationToken token = {}) const;

  const std::shared_ptr<Detail::TweenState>& State() const { return _state; }

 protected:
  std::shared_ptr<Detail::TweenState> _state;
};

// Tweens, intervals and callbacks on one timeline, built before the sequence's first step. A
// placed tween belongs to the sequence from then on.
class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(std::shared_ptr<Detail::SequenceState> state) : Tween(std::move(state)) {}

  // After everything placed so far.
  Sequence& Append(const Tween& tween);
  // At the start of the tween placed last.
  Sequence& Join(const Tween& tween);
  // At a time from the sequence's start.
  Sequence& Insert(double at, const Tween& tween);
  Sequence& AppendInterval(double seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(double at, std::function<void()> callback);

 private:
  Detail::SequenceState* Building(const char* operation);
  bool Placeable(const Tween& tween);
};

}  // namespace Engine
