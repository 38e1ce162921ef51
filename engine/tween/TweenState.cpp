/*
 * Turns the time since a tween's start into a position within a loop and applies it. Evaluate
 * deals with delay, start values and looping, then calls Apply; a sequence's Apply evaluates its
 * children at their own local times, so sequences can nest. Evaluate only reports that the end was
 * reached, and its caller then calls Complete to set the flags and run the callback.
 */
#include "engine/tween/TweenState.h"

#include "engine/kernel/Log.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace Engine::Detail {

void LogTweenException(std::string_view what) { Log::Error("Tween callback failed: {}", what); }

namespace {
template <typename F>
void Guard(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    LogTweenException(e.what());
  } catch (...) {
    LogTweenException("unknown exception");
  }
}
}  // namespace

double TweenState::TotalDuration() const {
  if (Endless()) return std::numeric_limits<double>::infinity();
  // A delay of 1 with three loops of 2 seconds gives 7; a loop count of 0 counts as one.
  return delay + std::max(loops, 1) * LoopDuration();
}

bool TweenState::Evaluate(double e) {
  if (target.IsSet() && !target.IsAlive()) return false;
  if (e < delay) return false;
  if (!begun) {
    begun = true;
    Begin();
  }
  const double d = LoopDuration();
  const double p = e - delay;
  // Avoids dividing by zero below; a value tween without duration goes straight to its end value.
  if (d <= 0) {
    Apply(0, 0, false);
    return true;
  }
  if (loops >= 0) {
    const int count = std::max(loops, 1);
    if (p >= count * d) {
      // A yoyo with an even number of loops finishes on a return run, so it rests at its start
      // value.
      const bool endsBack = loopType == LoopType::Yoyo && count % 2 == 0;
      Apply(endsBack ? 0 : d, count - 1, endsBack);
      return true;
    }
  }
  const auto loop = static_cast<std::int64_t>(std::floor(p / d));
  // For a yoyo with 3-second loops, p = 4 is loop 1 with local 1, which runs backwards and so
  // applies position 2.
  const double local = p - static_cast<double>(loop) * d;
  const bool backwards = loopType == LoopType::Yoyo && loop % 2 == 1;
  Apply(backwards ? d - local : local, loop, backwards);
  return false;
}

void TweenState::Complete() {
  if (finished && completed) return;
  finished = true;
  completed = true;
  OnFinished();
  if (onComplete) {
    // Copied so that the callback can replace onComplete through a handle without destroying the
    // function being run.
    auto callback = onComplete;
    Guard(callback);
  }
}

void TweenState::Kill(bool complete) {
  if (finished) return;
  if (complete && (!target.IsSet() || target.IsAlive())) {
    // There is no last loop to jump to, so the end of the first one is applied.
    if (Endless()) {
      if (!begun) {
        begun = true;
        Begin();
      }
      Apply(LoopDuration(), 0, false);
    } else {
      Evaluate(TotalDuration());
    }
    Complete();
    return;
  }
  finished = true;
  OnFinished();
}

void SequenceState::Place(double at, const std::shared_ptr<TweenState>& tween) {
  tween->nested = true;
  children.push_back({at, tween});
  lastStart = at;
  length = std::max(length, at + tween->TotalDuration());
}

void SequenceState::RunCallbacks(double from, double to) {
  for (auto& c : callbacks) {
    // Leaving out the start of the range keeps a callback that falls exactly on a step from
    // running again in the next one.
    const bool after = from < 0 ? c.at >= 0 : c.at > from;
    if (after && c.at <= to) Guard(c.fn);
  }
}

void SequenceState::Apply(double pos, std::int64_t loop, bool backwards) {
  // The sequence's own ease warps the time its children see; with Back or Elastic, e can leave the
  // range from 0 to length.
  const double e = length > 0 ? ApplyEase(ease, static_cast<float>(pos / length)) * length : pos;
  auto visit = [&](Child& c) {
    TweenState& t = *c.tween;
    if (t.target.IsSet() && !t.target.IsAlive()) return;
    double local = e - c.at;
    if (local < t.delay) {
      // A child that has not begun is left alone, so its start values are read only when its turn
      // comes.
      if (!t.begun) return;
      local = t.delay;  // before its start: back to its start value
    }
    // Evaluate does not look at the finished flag, so a completed child still moves in later loops
    // and on the way back.
    const bool end = t.Evaluate(local);
    if (end && !c.atEnd && !backwards) {
      c.atEnd = true;
      t.Complete();
    } else if (!end) {
      c.atEnd = false;
    }
  };
  // Later children first on the way back, so the earliest one has the last word.
  if (backwards)
    for (auto it = children.rbegin(); it != children.rend(); ++it) visit(*it);
  else
    for (auto& c : children) visit(c);

  if (!backwards) {
    if (loop != _lastLoop) {
      // First finish the previous forward loop, then start the new one from 0. With length 2,
      // going from 1.8 to 0.1 of the next loop runs callbacks in (1.8, 2], then those from 0 to
      // 0.1.
      if (_lastLoop >= 0 && !_lastBackwards) RunCallbacks(_lastPos, length);
      RunCallbacks(-1, e);
    } else {
      RunCallbacks(_lastPos, e);
    }
  }
  _lastLoop = loop;
  _lastPos = e;
  _lastBackwards = backwards;
}

void SequenceState::OnFinished() {
  // Ends waits on the children too; they give false for a child that had not completed.
  for (auto& c : children) c.tween->finished = true;
}

}  // namespace Engine::Detail
