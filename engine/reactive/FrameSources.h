#pragma once
// Streams driven by the frame loop. They run at the UpdateReactive point of the current
// Runtime's update stage (after first-frame callbacks, before task continuations and component
// updates), starting with the first such point after the subscription; subscriptions made
// while that point runs wait for the next frame. Each subscription is its own source.
// Times are game time (scaled), as task delays count it.
#include "engine/reactive/Observable.h"
#include "engine/reactive/Subject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

namespace Engine {

namespace Detail {
// Runs callback at every UpdateReactive point from the next one on, until disposed. A throwing
// callback is logged under name. With no runtime, or one shutting down, logs an error and
// returns an empty Disposable.
Disposable AddFrameCallback(std::string_view name, std::function<void()> callback);
}  // namespace Detail

// One value per update stage: 0, 1, 2, ...
Observable<std::int64_t> EveryUpdate();

// Ticks 0, 1, 2, ... every period of game time; the first one period after subscribing. At most
// one tick per update stage: periods missed by a long frame are dropped, the ticks stay on
// their grid. A period of 0 or less ticks at every update stage.
Observable<std::int64_t> Interval(double periodSeconds);

// Delivers 0 once, at the first update stage whose game time is at least delay after the
// subscription, then completes.
Observable<std::int64_t> Timer(double delaySeconds);

enum class FirstReading {
  AtSubscription,  // the getter is read and its value delivered inside Subscribe
  AtNextUpdate,    // the first reading is taken and delivered at the next update stage
};

// Reads getter once per update stage and delivers the first reading and every value that is
// not equal (operator==) to the previous one. Bind the subscription to its owner's lifetime
// (AddTo) so the getter is not read after the owner is gone.
template <typename F>
auto ObserveEveryValueChanged(F getter, FirstReading first = FirstReading::AtSubscription) {
  using T = std::decay_t<std::invoke_result_t<F&>>;
  std::function<T()> read = std::move(getter);
  return Observable<T>([read, first](Observer<T> out) {
    auto last = std::make_shared<std::optional<T>>();
    auto next = out.OnNext;
    if (first == FirstReading::AtSubscription) {
      Detail::GuardListener("ObserveEveryValueChanged", [&] {
        *last = read();
        T value = **last;
        if (next) next(value);
      });
    }
    return Detail::AddFrameCallback("ObserveEveryValueChanged", [read, next, last] {
      T value = read();
      if (last->has_value() && **last == value) return;
      *last = value;
      if (next) next(value);
    });
  });
}

}  // namespace Engine
