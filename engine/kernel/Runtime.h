#pragma once
// The running engine: scenes, the frame loop and its clock, tasks, routines, worker jobs and
// the application's settings. One Runtime is current at a time (tests make one per test);
// game code reaches it through Runtime::Current().
//
// One frame, in order:
//   input poll; early stage;
//   update stage: first-frame callbacks, per-frame reactive sources, task continuations timed
//     at update (worker results, cancellations, frame delays, time delays, Yield(Update),
//     wait-until), component updates, tweens;
//   routine continuations; late stage (component late updates);
//   post-late stage: layout, then mesh rebuilds, then Yield(LastPostLateUpdate) continuations;
//   render; end-of-frame continuations (tasks, then routines); deferred destructions.
// Hooks let other modules (reactive sources, tweens, layout, rendering) run at their point.
#include "engine/kernel/Application.h"
#include "engine/kernel/Jobs.h"
#include "engine/kernel/ListenerList.h"
#include "engine/kernel/Routine.h"
#include "engine/kernel/Scene.h"
#include "engine/kernel/Scheduler.h"
#include "engine/kernel/Time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class Component;

enum class FrameHook {
  InputPoll,
  Early,
  UpdateReactive,  // after first-frame callbacks, before task continuations
  UpdateTweens,    // after component updates
  PostLateLayout,
  PostLateMesh,
  Render,
  Quit,        // after the quit callbacks, before teardown
  Teardown,    // after every object is destroyed (drain writers here)
};

struct RuntimeOptions {
  bool VirtualClock = true;
  int WorkerThreads = 4;
  ApplicationSettings Application;
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& Current();
  static bool HasCurrent();

  SceneManager& Scenes() { return _scenes; }
  Scheduler& Tasks() { return _scheduler; }
  RoutineRunner& Routines() { return _routines; }
  WorkerPool& Workers() { return *_workers; }
  Application& App() { return _app; }
  const TimeState& Time() const { return _time; }
  double RealtimeSinceStartup() const { return _clock->Now(); }
  void SetTimeScale(double scale) { _time.TimeScale = scale; }
  bool IsVirtualClock() const { return _virtualClock != nullptr; }

  // Virtual clock: advances it by dt and runs one frame. Real clock: runs one frame with the
  // time measured since the previous one (dt is ignored).
  void Tick(double dt = 1.0 / 60.0);
  // Runs n frames of dt each.
  void TickFrames(int n, double dt = 1.0 / 60.0);

  int AddHook(FrameHook hook, std::function<void()> callback);
  void RemoveHook(int id);

  // Starts a job on the worker pool; await it from a task.
  template <typename F>
  auto RunOnWorker(F&& work) {
    using R = std::invoke_result_t<F>;
    return Job<R>::Start(*_workers, _scheduler, std::forward<F>(work));
  }

  // Starts read-ahead work nobody awaits (WorkerPool::SubmitAhead): its result is taken by
  // blocking, so it is not pending work.
  void RunAheadOnWorker(std::function<void()> work) { _workers->SubmitAhead(std::move(work)); }

  // Requests an orderly quit; the backend's loop ends and Shutdown runs.
  void Quit() { _quitRequested = true; }
  bool QuitRequested() const { return _quitRequested; }
  bool IsQuitting() const { return _quitting; }
  // Unique in the process: a later runtime may take this one's address, never its serial.
  std::uint64_t Serial() const { return _serial; }
  // Quit callbacks to every live component, then teardown (objects created during it are
  // destroyed too), then task cancellation and the teardown hooks. Runs once.
  void Shutdown();

  // Platform internals: the update list and first-frame queue.
  void RegisterEnabled(Component& component);
  void UnregisterEnabled(Component& component);
  void QueueDestroy(std::function<void()> destroy);

 private:
  void RunFrame(double dt);
  void RunHooks(FrameHook hook);
  void RunFirstFrames();
  void RunComponentUpdates(bool late);
  void RunDeferredDestroys();
  void Compact();

  std::unique_ptr<Clock> _clock;
  VirtualClock* _virtualClock = nullptr;
  double _lastFrameClock = 0;
  TimeState _time;
  Application _app;
  SceneManager _scenes;
  Scheduler _scheduler;
  RoutineRunner _routines;
  std::unique_ptr<WorkerPool> _workers;

  std::vector<Component*> _updateList;
  std::size_t _updateHoles = 0;
  int _iterating = 0;
  std::vector<Ref<Component>> _pendingFirstFrame;
  std::vector<std::function<void()>> _pendingDestroy;
  // One list for every point (ids stay unique across points); each hook answers only its own.
  ListenerList<FrameHook> _hooks{"frame hook"};
  bool _quitRequested = false;
  bool _quitting = false;
  bool _shutDown = false;
  std::uint64_t _serial;
  Runtime* _previous = nullptr;
};

}  // namespace Engine
