/*
 * Forwards handle calls to the shared tween state and builds sequences by placing other tweens'
 * states on a timeline. Setters do nothing on an empty handle and return the handle for chaining.
 * Sequence builders first ask Building, which refuses once the sequence has begun or finished;
 * those that take a tween then ask Placeable before Place marks it nested.
 */
#include "engine/tween/Tween.h"

#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"

namespace Engine {

namespace {
// Takes the state by value, so the coroutine keeps it alive after the handle is gone. An empty
// handle gives false, and a tween that has already finished is answered without waiting.
Task<bool> AwaitState(std::shared_ptr<Detail::TweenState> state, CancellationToken token) {
  if (!state) co_return false;
  if (!state->finished) {
    // A named awaiter: g++ 12 destroys a capturing lambda passed inside a co_await expression
    // twice, releasing the state once too often.
    auto wait = WaitUntil([state] { return state->finished; }, std::move(token));
    co_await wait;
  }
  co_return state->completed;
}
}  // namespace

Tween& Tween::SetEase(Ease ease) {
  if (_state) _state->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(double seconds) {
  if (_state) _state->delay = seconds > 0 ? seconds : 0;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (_state) {
    // Any negative count becomes -1; 0 is stored as given but still plays once, because the state
    // uses at least one loop.
    _state->loops = loops < 0 ? -1 : loops;
    _state->loopType = type;
  }
  return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
  if (_state) _state->unscaledTime = unscaled;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (_state) _state->onComplete = std::move(callback);
  return *this;
}

void Tween::Kill(bool complete) {
  if (!_state) return;
  if (_state->nested) {
    Log::Warning("A tween inside a sequence is killed through its sequence");
    return;
  }
  _state->Kill(complete);
}

Task<bool> Tween::AwaitCompletion(CancellationToken token) const { return AwaitState(_state, std::move(token)); }

Detail::SequenceState* Sequence::Building(const char* operation) {
  // The cast holds because a Sequence handle is constructed from a SequenceState.
  auto* s = static_cast<Detail::SequenceState*>(_state.get());
  if (!s) return nullptr;
  if (s->begun || s->finished) {
    Log::Error("Sequence.{} after the sequence started; ignored", operation);
    return nullptr;
  }
  return s;
}

bool Sequence::Placeable(const Tween& tween) {
  const auto& t = tween.State();
  // Placing a sequence in itself would make it own and evaluate itself without end. A begun tween
  // has already read its start values, too early for its place in the sequence.
  if (!t || t == _state || t->nested || t->finished || t->begun) {
    Log::Error("A tween that is empty, already placed, started or finished can't go into a sequence; ignored");
    return false;
  }
  // An endless tween's infinite total would make the sequence's length infinite, and nothing
  // appended later could be reached.
  if (t->Endless()) {
    Log::Warning("An endless tween in a sequence runs once");
    t->loops = 1;
  }
  return true;
}

Sequence& Sequence::Append(const Tween& tween) {
  if (auto* s = Building("Append"); s && Placeable(tween)) s->Place(s->length, tween.State());
  return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
  // After appending tweens of 2 and 1 seconds, a joined 3-second tween starts at 2 and the length
  // grows from 3 to 5.
  if (auto* s = Building("Join"); s && Placeable(tween)) s->Place(s->lastStart, tween.State());
  return *this;
}

Sequence& Sequence::Insert(double at, const Tween& tween) {
  if (auto* s = Building("Insert"); s && Placeable(tween)) s->Place(at > 0 ? at : 0, tween.State());
  return *this;
}

Sequence& Sequence::AppendInterval(double seconds) {
  // Moves the end but not lastStart, so a following Join still lines up with the last placed
  // tween.
  if (auto* s = Building("AppendInterval"); s && seconds > 0) s->length += seconds;
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  if (auto* s = Building("AppendCallback")) s->callbacks.push_back({s->length, std::move(callback)});
  return *this;
}

Sequence& Sequence::InsertCallback(double at, std::function<void()> callback) {
  if (auto* s = Building("InsertCallback")) {
    at = at > 0 ? at : 0;
    s->callbacks.push_back({at, std::move(callback)});
    // The sequence must last at least until the callback's time, or playback would end before
    // reaching it.
    s->length = std::max(s->length, at);
  }
  return *this;
}

}  // namespace Engine
