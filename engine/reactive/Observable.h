/*
 * Wraps a subscribe function in a value type and builds operators by wrapping that function again.
 * Nothing runs until Subscribe: the call travels up the chain to the source, each operator passing
 * on an observer with its own step around the downstream OnNext, and values come back down through
 * those steps. The source's Disposable is handed through unchanged, so disposing the outermost
 * subscription ends the source's. ObservableMethods lends the same calls to a class that has
 * AsObservable().
 */
#pragma once
// Streams as subscribe functions: an Observable<T> starts delivering to an observer when
// subscribed and returns the Disposable that ends it. Operators build new subscribe functions;
// there is no scheduler beyond the frame loop, so delivery is synchronous on the main thread.
#include "engine/reactive/Disposable.h"
#include "engine/reactive/Unit.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Engine {

template <typename T>
struct Observer {
  // May be empty as well, so the operators test it before they call it.
  std::function<void(const T&)> OnNext;
  std::function<void()> OnCompleted;  // optional
};

namespace Detail {
// A handler may take the value or nothing.
template <typename T, typename F>
std::function<void(const T&)> AdaptHandler(F&& handler) {
  // The form with the value is tried first, so a handler that could be called either way, such as
  // one with a default argument, gets the value.
  if constexpr (std::is_invocable_v<std::decay_t<F>&, const T&>) {
    return std::function<void(const T&)>(std::forward<F>(handler));
  } else {
    static_assert(std::is_invocable_v<std::decay_t<F>&>, "a handler takes the stream's value or nothing");
    // Without mutable the captured handler would be const here, and one that changes its own
    // captures could not be called.
    return [h = std::forward<F>(handler)](const T&) mutable { h(); };
  }
}
}  // namespace Detail

template <typename T>
class Observable {
 public:
  using ValueType = T;
  using SubscribeFunction = std::function<Disposable(Observer<T>)>;

  Observable() = default;  // never delivers
  explicit Observable(SubscribeFunction subscribe) : _subscribe(std::move(subscribe)) {}

  Disposable Subscribe(Observer<T> observer) const {
    // Calling an empty std::function would throw, so a stream that never delivers is answered with
    // an empty Disposable.
    if (!_subscribe) return Disposable();
    return _subscribe(std::move(observer));
  }
  template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, Observer<T>>)
  Disposable Subscribe(F&& onNext) const {
    return Subscribe(Observer<T>{Detail::AdaptHandler<T>(std::forward<F>(onNext)), nullptr});
  }
  template <typename F, typename C>
  Disposable Subscribe(F&& onNext, C&& onCompleted) const {
    return Subscribe(Observer<T>{Detail::AdaptHandler<T>(std::forward<F>(onNext)),
                                 std::function<void()>(std::forward<C>(onCompleted))});
  }

  const Observable& AsObservable() const { return *this; }

  Observable Where(std::function<bool(const T&)> predicate) const {
    // Copies the function instead of capturing this, so the result outlives the Observable it came
    // from, as the temporaries in a.Where(p).Select(f) require.
    auto source = _subscribe;
    return Observable([source, predicate](Observer<T> out) {
      if (!source) return Disposable();
      auto next = out.OnNext;
      return source(Observer<T>{[predicate, next](const T& v) {
                                  if (predicate(v) && next) next(v);
                                },
                                out.OnCompleted});
    });
  }

  template <typename F>
  auto Select(F selector) const {
    using R = std::decay_t<std::invoke_result_t<F&, const T&>>;
    auto source = _subscribe;
    std::function<R(const T&)> map = std::move(selector);
    return Observable<R>([source, map](Observer<R> out) {
      if (!source) return Disposable();
      auto next = out.OnNext;
      return source(Observer<T>{[map, next](const T& v) {
                                  if (next) next(map(v));
                                },
                                out.OnCompleted});
    });
  }

  Observable<Unit> AsUnitObservable() const {
    return Select([](const T&) { return Unit{}; });
  }

 private:
  SubscribeFunction _subscribe;
};

// Gives every stream type (subjects, properties, observables) the same subscribe and operator
// calls through its AsObservable().
template <typename Derived, typename T>
class ObservableMethods {
 public:
  using ValueType = T;
  template <typename... Args>
  Disposable Subscribe(Args&&... args) const {
    return Self().AsObservable().Subscribe(std::forward<Args>(args)...);
  }
  Observable<T> Where(std::function<bool(const T&)> predicate) const {
    return Self().AsObservable().Where(std::move(predicate));
  }
  template <typename F>
  auto Select(F selector) const {
    return Self().AsObservable().Select(std::move(selector));
  }
  Observable<Unit> AsUnitObservable() const { return Self().AsObservable().AsUnitObservable(); }
  operator Observable<T>() const { return Self().AsObservable(); }

 private:
  // Derived must be the very class that inherits from this, as in Subject<T>: the cast is not
  // checked.
  const Derived& Self() const { return static_cast<const Derived&>(*this); }
};

}  // namespace Engine
