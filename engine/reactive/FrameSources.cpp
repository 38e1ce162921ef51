/*
 * Provides observables driven by the frame loop: a count for each update, a repeating interval and
 * a one-shot timer. Each subscription registers a callback through AddFrameCallback with the
 * FrameDriver of the current runtime, whose UpdateReactive hook runs them all. Drivers live in one
 * static list keyed by runtime address and leave it at teardown. The returned Disposable removes
 * the callback.
 */
#include "engine/reactive/FrameSources.h"

#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Engine {

namespace {

struct FrameCallback {
  // Only a view, so the text must outlive the callback; the sources below pass string literals.
  std::string_view name;
  std::function<void()> callback;
};

// The callbacks of one runtime, run from its UpdateReactive hook and dropped at its teardown.
class FrameDriver {
 public:
  Detail::SlotList<FrameCallback> callbacks;
  void Run() {
    callbacks.ForEach([](FrameCallback& c) { Detail::GuardListener(c.name, c.callback); });
  }
};

std::vector<std::pair<Runtime*, std::shared_ptr<FrameDriver>>>& Drivers() {
  static std::vector<std::pair<Runtime*, std::shared_ptr<FrameDriver>>> drivers;
  return drivers;
}

std::shared_ptr<FrameDriver> DriverFor(Runtime& runtime) {
  auto& drivers = Drivers();
  for (auto& [r, d] : drivers)
    if (r == &runtime) return d;
  auto driver = std::make_shared<FrameDriver>();
  // The hook holds the driver weakly, so the list entry decides its lifetime and the hook does
  // nothing once teardown has dropped it.
  std::weak_ptr<FrameDriver> weak = driver;
  runtime.AddHook(FrameHook::UpdateReactive, [weak] {
    if (auto d = weak.lock()) d->Run();
  });
  // The teardown hook always runs before the runtime goes away, so a later runtime at the
  // same address never finds this driver.
  Runtime* key = &runtime;
  runtime.AddHook(FrameHook::Teardown, [key] {
    auto& all = Drivers();
    auto it = std::find_if(all.begin(), all.end(), [key](auto& p) { return p.first == key; });
    if (it == all.end()) return;
    // Keeps the driver alive until its entry is erased, so destructors of its callbacks run when
    // the list is no longer being changed.
    auto dying = std::move(it->second);
    all.erase(it);
  });
  drivers.emplace_back(&runtime, driver);
  return driver;
}

double GameTime() { return Runtime::Current().Time().Time; }

}  // namespace

Disposable Detail::AddFrameCallback(std::string_view name, std::function<void()> callback) {
  if (!Runtime::HasCurrent() || Runtime::Current().IsQuitting()) {
    Log::Error("{} was subscribed with no running frame loop; it will never deliver", name);
    return Disposable();
  }
  auto driver = DriverFor(Runtime::Current());
  const int id = driver->callbacks.Add(FrameCallback{name, std::move(callback)});
  std::weak_ptr<FrameDriver> weakDriver = driver;
  // The weak pointer lets a handle outlive the runtime's driver; disposing it then does nothing.
  return Disposable([weakDriver, id] {
    if (auto d = weakDriver.lock()) d->callbacks.Remove(id);
  });
}

Observable<std::int64_t> EveryUpdate() {
  return Observable<std::int64_t>([](Observer<std::int64_t> out) {
    // Created on subscribing, so each subscriber counts from 0.
    auto count = std::make_shared<std::int64_t>(0);
    auto next = out.OnNext;
    return Detail::AddFrameCallback("EveryUpdate", [count, next] {
      std::int64_t n = (*count)++;
      if (next) next(n);
    });
  });
}

Observable<std::int64_t> Interval(double periodSeconds) {
  return Observable<std::int64_t>([periodSeconds](Observer<std::int64_t> out) {
    // GameTime needs a current runtime, so this case leaves early; AddFrameCallback logs the error
    // and returns an empty handle before it would store the null callback.
    if (!Runtime::HasCurrent()) return Detail::AddFrameCallback("Interval", nullptr);
    struct State {
      double due;
      std::int64_t count = 0;
    };
    auto state = std::make_shared<State>(State{GameTime() + periodSeconds});
    auto next = out.OnNext;
    return Detail::AddFrameCallback("Interval", [state, next, periodSeconds] {
      // A period of 0 or less skips the time check and delivers on each run.
      if (periodSeconds > 0) {
        const double now = GameTime();
        if (now < state->due) return;
        // A long frame gives one delivery, not a burst, and the schedule keeps its phase. With
        // period 0.5, due 1.0 and now 2.3, missed is floor(2.6) = 2 and due moves by 1.5 to 2.5.
        const double missed = std::floor((now - state->due) / periodSeconds);
        state->due += (missed + 1) * periodSeconds;
      }
      std::int64_t n = state->count++;
      if (next) next(n);
    });
  });
}

Observable<std::int64_t> Timer(double delaySeconds) {
  return Observable<std::int64_t>([delaySeconds](Observer<std::int64_t> out) {
    if (!Runtime::HasCurrent()) return Detail::AddFrameCallback("Timer", nullptr);
    struct State {
      double due = 0;
      bool fired = false;
      Disposable self;
    };
    auto state = std::make_shared<State>();
    state->due = GameTime() + delaySeconds;
    // The callback owns the state; the state's handle to the callback holds no strong reference.
    state->self = Detail::AddFrameCallback("Timer", [state, out] {
      // Even a delay of 0 or less waits for the callback's first run, so nothing is delivered
      // during Subscribe itself.
      if (state->fired || GameTime() < state->due) return;
      state->fired = true;
      state->self.Dispose();
      if (out.OnNext) out.OnNext(0);
      if (out.OnCompleted) out.OnCompleted();
    });
    return state->self;
  });
}

}  // namespace Engine
