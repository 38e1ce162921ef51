/*
 * Joins two observables through a small state created for each subscription. Both value handlers
 * store into it and then call the same emit, while a shared counter tracks completion.
 */
#pragma once
// CombineLatest(a, b, f): once both sources have delivered, delivers f(latest a, latest b) on
// every value of either. Completes when both sources have completed.
#include "engine/reactive/Observable.h"

#include <optional>
#include <type_traits>

namespace Engine {

template <typename SourceA, typename SourceB, typename F>
auto CombineLatest(const SourceA& a, const SourceB& b, F combine) {
  using A = typename SourceA::ValueType;
  using B = typename SourceB::ValueType;
  using R = std::decay_t<std::invoke_result_t<F&, const A&, const B&>>;
  Observable<A> left = a.AsObservable();
  Observable<B> right = b.AsObservable();
  std::function<R(const A&, const B&)> f = std::move(combine);
  return Observable<R>([left, right, f](Observer<R> out) {
    struct State {
      std::optional<A> a;
      std::optional<B> b;
      int completed = 0;
    };
    // Made inside the subscribe function, so two subscribers never see each other's latest values.
    auto state = std::make_shared<State>();
    auto emit = [state, f, next = out.OnNext] {
      if (state->a && state->b && next) next(f(*state->a, *state->b));
    };
    // One source completing ends nothing: its last value stays and is combined with further values
    // of the other.
    auto done = [state, finished = out.OnCompleted] {
      if (++state->completed == 2 && finished) finished();
    };
    // The left source is subscribed first. If it delivers 1 and 2 while subscribing and the right
    // then delivers 10, only f(2, 10) comes out.
    Disposable first = left.Subscribe(
        [state, emit](const A& v) {
          state->a = v;
          emit();
        },
        done);
    Disposable second = right.Subscribe(
        [state, emit](const B& v) {
          state->b = v;
          emit();
        },
        done);
    return Disposable([first, second]() mutable {
      first.Dispose();
      second.Dispose();
    });
  });
}

}  // namespace Engine
