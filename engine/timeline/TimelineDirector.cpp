/*
 * Turns clock time into passes over a timeline graph, and keeps calls that arrive while graph code
 * runs from changing the graph under it. Update moves _time and hands the step to RunPass, which
 * builds or refreshes the graph, runs it and then replays the queued calls. _passDepth is above 0
 * while clip or mixer code runs, and calls such as Play, Pause and SetTime then queue themselves
 * in _deferred. Code that raises the depth must lower it again before RunDeferred can do anything.
 */
#include "engine/timeline/TimelineDirector.h"

#include "engine/audio/AudioMixer.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/timeline/TimelineGraph.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
const TrackBinding NoBinding;
}

TimelineDirector::TimelineDirector() = default;
TimelineDirector::~TimelineDirector() = default;

// True means the call was queued and the caller must return at once. The replayed call enters the
// same method again at depth 0, gets false here and does its work.
bool TimelineDirector::DeferIfInPass(std::function<void()> call) {
  if (_passDepth == 0) return false;
  _deferred.push_back(std::move(call));
  return true;
}

void TimelineDirector::SetAsset(std::shared_ptr<TimelineAsset> asset) {
  if (DeferIfInPass([this, asset] { SetAsset(asset); })) return;
  Stop();
  _asset = std::move(asset);
  _time = 0;
}

// Needs a non-null _asset. A graph built at revision 4 for an asset now at 5 is destroyed and
// built anew, so its old behaviours get their pause and destroy calls first.
void TimelineDirector::BuildGraphIfNeeded() {
  if (_graph && _graph->Revision() != _asset->Revision()) DestroyGraph();
  if (_graph) return;
  // Building runs clip and mixer code; calls it makes on the director wait like a pass's.
  ++_passDepth;
  _graph = std::make_unique<TimelineGraph>(*this, *_asset, ++_graphSerial);
  --_passDepth;
}

// The raised depth makes calls from OnPause and OnDestroy handlers queue, so none of them can free
// the graph while Destroy is still looping over it. Callers replay the queue afterwards.
void TimelineDirector::DestroyGraph() {
  if (!_graph) return;
  ++_passDepth;
  _graph->Destroy(_speed);
  --_passDepth;
  _graph.reset();
}

void TimelineDirector::Play() {
  if (DeferIfInPass([this] { Play(); })) return;
  if (!_asset) {
    Log::Error("TimelineDirector on '{}': Play without a timeline asset", Owner().Name());
    return;
  }
  if (_state == PlayState::Playing) return;
  if (_state == PlayState::Paused) {
    Resume();
    return;
  }
  BuildGraphIfNeeded();
  // Set before the queue is replayed, so that a Pause or Stop made by a clip during the build
  // finds a playing director and takes effect. Played is then raised only if the state survived.
  _state = PlayState::Playing;
  ResetClock();
  RunDeferred();  // calls the clips made while they were built
  if (_state == PlayState::Playing) _played.OnNext();
}

void TimelineDirector::Pause() {
  if (DeferIfInPass([this] { Pause(); })) return;
  if (_state != PlayState::Playing) return;
  _state = PlayState::Paused;
  if (_graph) {
    ++_passDepth;
    _graph->PauseAll(_speed);
    --_passDepth;
  }
  RunDeferred();
  _paused.OnNext();
}

void TimelineDirector::Resume() {
  if (DeferIfInPass([this] { Resume(); })) return;
  if (_state != PlayState::Paused) return;
  _state = PlayState::Playing;
  ResetClock();
  _played.OnNext();
}

void TimelineDirector::Stop() {
  if (_passDepth > 0) {
    // Applied when the pass ends; the pass skips its remaining tracks.
    if (!_stopRequested) {
      // The flag also keeps several Stop calls in one pass down to a single queued one.
      _stopRequested = true;
      _deferred.push_back([this] { Stop(); });
    }
    return;
  }
  _stopRequested = false;
  // A stopped director can still own a graph, because Evaluate builds one. With neither a running
  // state nor a graph there is nothing to end, so a repeated Stop raises no event.
  const bool wasRunning = _state != PlayState::Stopped || _graph;
  DestroyGraph();
  _state = PlayState::Stopped;
  _time = 0;
  RunDeferred();
  if (wasRunning) _stopped.OnNext();
}

void TimelineDirector::Evaluate() {
  if (DeferIfInPass([this] { Evaluate(); })) return;
  if (!_asset) return;
  const auto keepAlive = shared_from_this();
  // Equal ends and a zero delta: clips are processed where the time stands, and the Evaluate type
  // keeps the graph from starting them with OnPlay.
  RunPass(FrameType::Evaluate, _time, _time, 0);
}

void TimelineDirector::RebuildGraph() {
  if (DeferIfInPass([this] { RebuildGraph(); })) return;
  if (!_graph) return;
  DestroyGraph();
  BuildGraphIfNeeded();
  RunDeferred();
}

void TimelineDirector::SetTime(double seconds) {
  if (DeferIfInPass([this, seconds] { SetTime(seconds); })) return;
  // Comparisons with NaN are false, so clamp would let it through into _time.
  if (std::isnan(seconds)) seconds = 0;
  _time = std::clamp(seconds, 0.0, Duration());
}

void TimelineDirector::SetSpeed(double speed) {
  if (DeferIfInPass([this, speed] { SetSpeed(speed); })) return;
  _speed = std::isnan(speed) ? 0.0 : std::max(0.0, speed);
}

void TimelineDirector::SetUpdateMode(DirectorUpdateMode mode) {
  if (DeferIfInPass([this, mode] { SetUpdateMode(mode); })) return;
  _updateMode = mode;
  // The clocks do not share a zero point, so a mark taken on the old one would turn into a bogus
  // step at the next update.
  ResetClock();
}

void TimelineDirector::SetBinding(const std::string& output, const Ref<GameObject>& object) {
  _bindings[output] = TrackBinding(object);
}
void TimelineDirector::SetBinding(const std::string& output, const Ref<Component>& component) {
  _bindings[output] = TrackBinding(component);
}
void TimelineDirector::ClearBinding(const std::string& output) { _bindings.erase(output); }
const TrackBinding& TimelineDirector::Binding(const std::string& output) const {
  auto it = _bindings.find(output);
  return it == _bindings.end() ? NoBinding : it->second;
}

void TimelineDirector::SetReferenceValue(const std::string& id, const Ref<GameObject>& object) {
  _references[id] = object;
}
void TimelineDirector::ClearReferenceValue(const std::string& id) { _references.erase(id); }

// A live registered object wins. An id without a value, or one whose object is gone, falls through
// to the reference's own default, and null comes back when that is dead too.
Ref<GameObject> TimelineDirector::ResolveObject(const ExposedReference& reference) const {
  if (!reference.Id.empty())
    if (auto it = _references.find(reference.Id); it != _references.end())
      if (auto object = it->second.lock(); Alive(object)) return object;
  auto fallback = reference.Default.lock();
  return Alive(fallback) ? fallback : nullptr;
}

std::shared_ptr<const AudioClip> TimelineDirector::FindAudioClip(const std::string& name) const {
  return _audioClips ? _audioClips(name) : nullptr;
}

double TimelineDirector::ClockNow() {
  if (_updateMode == DirectorUpdateMode::DspClock) {
    if (auto* mixer = AudioMixer::Current()) return mixer->DspTime();
    if (!_warnedNoMixer) {
      Log::Warning("TimelineDirector on '{}': no audio mixer for the audio clock; following unscaled time",
                   Owner().Name());
      _warnedNoMixer = true;
    }
    return Runtime::Current().Time().UnscaledTime;
  }
  return Runtime::Current().Time().Time;
}

void TimelineDirector::ResetClock() {
  if (_updateMode != DirectorUpdateMode::Manual && Runtime::HasCurrent()) _clockMark = ClockNow();
}

void TimelineDirector::Update() {
  if (_state != PlayState::Playing || _updateMode == DirectorUpdateMode::Manual || !_asset) return;
  // A behaviour may destroy the director's object; it stays in memory until this call is over.
  const auto keepAlive = shared_from_this();
  const double now = ClockNow();
  // A clock that went backwards counts as no step. With the clock 0.5 s on, speed 2, _time 3 and a
  // duration of 3.6, the step of 1 is cut at the end: _time becomes 3.6 and the pass gets a delta
  // of 0.6.
  const double delta = std::max(0.0, now - _clockMark) * _speed;
  _clockMark = now;
  const double from = _time;
  const double duration = Duration();
  _time = std::min(from + delta, duration);
  RunPass(FrameType::Playback, from, _time, _time - from);
  // State and time are read again because calls replayed after the pass may have paused, stopped
  // or sought; a behaviour that sets the time back to 0 on the last frame keeps the director
  // playing.
  if (_wrapMode == DirectorWrapMode::None && _state == PlayState::Playing && _time >= duration) Stop();
}

void TimelineDirector::RunPass(FrameType type, double from, double to, double delta) {
  BuildGraphIfNeeded();
  PassRequest request{type, from, to, delta, _speed, Duration(), _wrapMode == DirectorWrapMode::Hold};
  ++_passDepth;
  _graph->Run(request, _stopRequested);
  --_passDepth;
  RunDeferred();
}

void TimelineDirector::RunDeferred() {
  if (_passDepth > 0 || _deferred.empty()) return;
  // Taken out of the member first, since a replayed call may run a pass that queues more. Those
  // land in the emptied list and are replayed by that pass's own RunDeferred.
  auto calls = std::move(_deferred);
  _deferred.clear();
  for (auto& call : calls) call();
}

void TimelineDirector::OnDestroy() {
  // Calls still waiting are dropped, as they would act on a director that is going away. Stopped
  // is not raised on this path.
  _deferred.clear();
  if (_passDepth > 0) {
    // Destroyed from inside a pass: the graph goes once the pass is over.
    _stopRequested = true;
    _deferred.push_back([this] {
      _stopRequested = false;
      DestroyGraph();
    });
  } else {
    _stopRequested = false;
    DestroyGraph();
  }
  _state = PlayState::Stopped;
}

void RegisterTimelineComponents() { ComponentRegistry::Global().Register<TimelineDirector>(); }

}  // namespace Engine
