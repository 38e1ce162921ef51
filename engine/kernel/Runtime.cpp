/*
 * Owns the frame loop and the lifetime of the current runtime. Tick settles the frame's delta
 * time, and RunFrame passes the new time to the scheduler and routines before it runs the stages
 * in order. Enabled components sit in an update list, where each remembers its slot, and those not
 * yet started also wait in a first-frame queue. Destructions queue up until the frame ends.
 * Shutdown runs the quit callbacks, then repeats the destruction until no work is left.
 */
#include "engine/kernel/Runtime.h"

#include "engine/kernel/ComponentCallbacks.h"
#include "engine/kernel/Log.h"

#include <algorithm>
#include <atomic>

namespace Engine {

namespace {
Runtime* g_current = nullptr;

std::uint64_t NextSerial() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

const char* HookName(FrameHook point) {
  switch (point) {
    case FrameHook::InputPoll: return "InputPoll";
    case FrameHook::Early: return "Early";
    case FrameHook::UpdateReactive: return "UpdateReactive";
    case FrameHook::UpdateTweens: return "UpdateTweens";
    case FrameHook::PostLateLayout: return "PostLateLayout";
    case FrameHook::PostLateMesh: return "PostLateMesh";
    case FrameHook::Render: return "Render";
    case FrameHook::Quit: return "Quit";
    case FrameHook::Teardown: return "Teardown";
  }
  return "?";
}
}  // namespace

// Aborts when there is no runtime, so code that may run outside one must ask HasCurrent first.
Runtime& Runtime::Current() {
  if (!g_current) {
    Log::Error("No runtime is running");
    std::abort();
  }
  return *g_current;
}

bool Runtime::HasCurrent() { return g_current != nullptr; }

Runtime::Runtime(RuntimeOptions options)
    : _app(options.Application),
      _workers(std::make_unique<WorkerPool>(std::max(1, options.WorkerThreads))),
      _serial(NextSerial()) {
  if (options.VirtualClock) {
    auto clock = std::make_unique<VirtualClock>();
    // The clock is owned by _clock; this plain pointer only gives access to Advance and marks the
    // virtual mode.
    _virtualClock = clock.get();
    _clock = std::move(clock);
  } else {
    _clock = std::make_unique<RealClock>();
  }
  // Runtimes can nest: the destructor restores this one, so they must be destroyed in reverse
  // order of creation.
  _previous = g_current;
  g_current = this;
  _scenes.CreateScene("Untitled");
}

Runtime::~Runtime() {
  // Runs while this runtime is still current, so teardown code can reach it through Current.
  Shutdown();
  g_current = _previous;
}

void Runtime::Tick(double dt) {
  if (_shutDown) return;
  if (_virtualClock) {
    _virtualClock->Advance(dt);
    RunFrame(dt);
    return;
  }
  double now = _clock->Now();
  // Readings of 2.000 and then 2.016 give a frame of 0.016 seconds.
  double measured = now - _lastFrameClock;
  _lastFrameClock = now;
  RunFrame(measured);
}

void Runtime::TickFrames(int n, double dt) {
  for (int i = 0; i < n && !_shutDown; ++i) Tick(dt);
}

int Runtime::AddHook(FrameHook hook, std::function<void()> callback) {
  // Caught here, not by the list, so the log names the hook's point.
  return _hooks.Add([hook, run = std::move(callback)](FrameHook point) {
    if (point != hook || !run) return;
    try {
      run();
    } catch (const std::exception& e) {
      Log::Error("Exception in frame hook {}: {}", HookName(point), e.what());
    } catch (...) {
      Log::Error("Unknown exception in frame hook {}", HookName(point));
    }
  });
}

void Runtime::RemoveHook(int id) { _hooks.Remove(id); }

void Runtime::RunHooks(FrameHook point) { _hooks.Invoke(point); }

void Runtime::RegisterEnabled(Component& component) {
  int& slot = ComponentCallbacks::UpdateSlot(component);
  // A negative slot means the component is not in the list, so registering again adds no second
  // entry.
  if (slot < 0) {
    slot = static_cast<int>(_updateList.size());
    _updateList.push_back(&component);
  }
  if (!ComponentCallbacks::Started(component)) _pendingFirstFrame.push_back(component.shared_from_this());
}

void Runtime::UnregisterEnabled(Component& component) {
  int& slot = ComponentCallbacks::UpdateSlot(component);
  if (slot < 0) return;
  // Leaves a hole instead of erasing: the other components' slots stay right, and a pass in
  // progress keeps its place.
  _updateList[static_cast<std::size_t>(slot)] = nullptr;
  slot = -1;
  ++_updateHoles;
}

void Runtime::QueueDestroy(std::function<void()> destroy) { _pendingDestroy.push_back(std::move(destroy)); }

void Runtime::RunFirstFrames() {
  // Components enabled by a first-frame callback get theirs in the same stage.
  while (!_pendingFirstFrame.empty()) {
    // The batch is moved out first, since the callbacks may add to the queue while it is walked.
    auto pending = std::move(_pendingFirstFrame);
    _pendingFirstFrame.clear();
    for (auto& c : pending)
      if (!c->IsDestroyed() && ComponentCallbacks::On(*c) && !ComponentCallbacks::Started(*c))
        ComponentCallbacks::FirstFrame(*c);
  }
}

void Runtime::RunComponentUpdates(bool late) {
  ++_iterating;
  // Components enabled during the pass wait for the next frame.
  const std::size_t count = _updateList.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Read by index each time: a callback may grow the list and move its storage, or empty a slot
    // further on.
    Component* c = _updateList[i];
    // A component enabled after this frame's first-frame stage is already listed but not started,
    // so both update passes skip it.
    if (!c || !ComponentCallbacks::Started(*c)) continue;
    if (late) ComponentCallbacks::LateUpdate(*c);
    else ComponentCallbacks::Update(*c);
  }
  --_iterating;
  Compact();
}

void Runtime::Compact() {
  // Compacts only outside a pass, with at least 64 holes that make up a quarter of the list: 64
  // holes in 256 slots qualify, 64 in 257 do not.
  if (_iterating || _updateHoles < 64 || _updateHoles * 4 < _updateList.size()) return;
  std::size_t out = 0;
  for (Component* c : _updateList) {
    if (!c) continue;
    ComponentCallbacks::UpdateSlot(*c) = static_cast<int>(out);
    // The write position never passes the read position, so packing in place loses no entry, and
    // the order of updates is kept.
    _updateList[out++] = c;
  }
  _updateList.resize(out);
  _updateHoles = 0;
}

void Runtime::RunDeferredDestroys() {
  while (!_pendingDestroy.empty()) {
    // A destruction may queue others; they land in the emptied list and run in the next round of
    // the same call.
    auto pending = std::move(_pendingDestroy);
    _pendingDestroy.clear();
    for (auto& destroy : pending) destroy();
  }
}

void Runtime::RunFrame(double dt) {
  _time.FrameCount += 1;
  _time.UnscaledDeltaTime = dt;
  // At a time scale of 0.5, a dt of 0.02 adds 0.01 to game time; at 0 game time stands still while
  // unscaled time goes on.
  _time.DeltaTime = dt * _time.TimeScale;
  _time.UnscaledTime += dt;
  _time.Time += _time.DeltaTime;
  _time.RealtimeSinceStartup = _clock->Now();
  _scheduler.BeginFrame(_time);
  // Must come before the stages: routine waits made in this frame are reckoned from the frame
  // number and time set here.
  _routines.BeginFrame(_time.FrameCount, _time.Time);

  _scheduler.SetPhase(FramePhase::Input);
  RunHooks(FrameHook::InputPoll);
  _scheduler.SetPhase(FramePhase::Early);
  RunHooks(FrameHook::Early);

  _scheduler.SetPhase(FramePhase::Update);
  RunFirstFrames();
  RunHooks(FrameHook::UpdateReactive);
  _scheduler.RunUpdate();
  RunComponentUpdates(false);
  RunHooks(FrameHook::UpdateTweens);

  _scheduler.SetPhase(FramePhase::Routines);
  _routines.RunRoutineStage();

  _scheduler.SetPhase(FramePhase::Late);
  RunComponentUpdates(true);

  _scheduler.SetPhase(FramePhase::PostLate);
  RunHooks(FrameHook::PostLateLayout);
  RunHooks(FrameHook::PostLateMesh);
  _scheduler.RunTiming(Timing::LastPostLateUpdate);

  _scheduler.SetPhase(FramePhase::Render);
  RunHooks(FrameHook::Render);

  _scheduler.SetPhase(FramePhase::EndOfFrame);
  _scheduler.RunTiming(Timing::EndOfFrame);
  _routines.RunEndOfFrame();
  RunDeferredDestroys();
  _scheduler.SetPhase(FramePhase::Outside);
}

void Runtime::Shutdown() {
  if (_shutDown) return;
  _quitting = true;
  // Collected before any callback runs, so callbacks may change the hierarchy without upsetting
  // the walk, and the references keep the components' memory valid.
  std::vector<Ref<Component>> live;
  auto collect = [&](const Scene& scene) {
    std::vector<GameObject*> stack;
    for (auto& root : scene.RootObjects()) stack.push_back(root.get());
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      for (auto& c : o->Components())
        if (c->IsAwake() && !c->IsDestroyed()) live.push_back(c);
      // Pushed in reverse so that the first child is popped first, which keeps siblings in order.
      for (auto it = o->Children().rbegin(); it != o->Children().rend(); ++it) stack.push_back(it->get());
    }
  };
  collect(_scenes.KeepAliveScene());
  for (auto& h : _scenes.LoadedScenes()) collect(*h.Get());
  for (auto& c : live)
    if (!c->IsDestroyed()) ComponentCallbacks::ApplicationQuit(*c);
  RunHooks(FrameHook::Quit);

  // Teardown: objects made while tearing down and tasks resumed by the cancellation can make
  // more work; go round until nothing is left.
  _workers->Shutdown();
  // The bound ends the teardown even if each round keeps making new work.
  for (int round = 0; round < 16; ++round) {
    _scenes.DestroyEverything();
    RunDeferredDestroys();
    _scheduler.Shutdown();
    if (_scenes.KeepAliveScene().RootObjects().empty() && _scheduler.PendingCount() == 0 && _pendingDestroy.empty())
      break;
  }
  // Set before the teardown hooks, so a Tick or Shutdown called from one returns at once.
  _shutDown = true;
  RunHooks(FrameHook::Teardown);
  _hooks.Clear();
}

}  // namespace Engine
