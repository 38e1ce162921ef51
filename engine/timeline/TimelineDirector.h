#pragma once
// Plays a timeline asset: builds its graph (a mixer per unmuted track, a behaviour per clip),
// advances its time once per frame in the component update and runs one pass over the graph.
//  - Play() builds the graph at once (clip behaviours exist when it returns) but does not
//    evaluate; Pause() keeps the graph; Stop() destroys it and puts the time back to 0.
//  - Time moves by clock delta × speed, measured from the last update, Play or Resume, on the
//    audio clock (DspClock), game time (the default), or not at all (Manual: Evaluate() only).
//    Without an audio mixer the audio clock falls back to unscaled time, with a warning.
//  - Hold (default) keeps the time at the end and evaluates every frame; None stops there.
//  - A clip that a long frame skips over whole still gets one pass at full weight.
//  - Calls made from inside a pass (a behaviour stopping the director, seeking, changing the
//    asset) wait for the end of that pass; after a stop the pass skips its remaining tracks.
//  - Bindings and exposed reference values are by name and held weakly.
#include "engine/audio/AudioClip.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Subject.h"
#include "engine/reactive/Unit.h"
#include "engine/timeline/ExposedReference.h"
#include "engine/timeline/Playable.h"
#include "engine/timeline/TimelineAsset.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

enum class DirectorUpdateMode { DspClock, GameTime, Manual };
enum class DirectorWrapMode { Hold, None };
enum class PlayState { Stopped, Playing, Paused };

class TimelineGraph;

class TimelineDirector : public Component {
  HALFDAY_COMPONENT(TimelineDirector, "Engine.TimelineDirector")

 public:
  using AudioClipLookup = std::function<std::shared_ptr<const AudioClip>(const std::string& name)>;

  TimelineDirector();
  ~TimelineDirector() override;

  // Stops (destroying the graph) and takes the new asset at time 0. Null clears it.
  void SetAsset(std::shared_ptr<TimelineAsset> asset);
  const std::shared_ptr<TimelineAsset>& Asset() const { return _asset; }

  void Play();
  void Pause();
  void Resume();
  void Stop();
  // One pass at the current time (FrameType::Evaluate), building the graph when needed.
  void Evaluate();
  // Rebuilds the graph of a playing or paused director (edits are picked up on their own).
  void RebuildGraph();

  PlayState State() const { return _state; }
  double Time() const { return _time; }
  // Clamped to [0, Duration()]; NaN is 0.
  void SetTime(double seconds);
  double Duration() const { return _asset ? _asset->Duration() : 0.0; }
  double Speed() const { return _speed; }
  // Not below 0.
  void SetSpeed(double speed);
  DirectorUpdateMode UpdateMode() const { return _updateMode; }
  void SetUpdateMode(DirectorUpdateMode mode);
  DirectorWrapMode WrapMode() const { return _wrapMode; }
  void SetWrapMode(DirectorWrapMode mode) { _wrapMode = mode; }

  // By output (track) name.
  void SetBinding(const std::string& output, const Ref<GameObject>& object);
  void SetBinding(const std::string& output, const Ref<Component>& component);
  void ClearBinding(const std::string& output);
  const TrackBinding& Binding(const std::string& output) const;

  // Values of exposed references, by id.
  void SetReferenceValue(const std::string& id, const Ref<GameObject>& object);
  void ClearReferenceValue(const std::string& id);
  Ref<GameObject> ResolveObject(const ExposedReference& reference) const;
  template <typename T>
  Ref<T> Resolve(const ExposedReference& reference) const {
    auto object = ResolveObject(reference);
    return object ? object->GetComponent<T>() : nullptr;
  }

  // Where audio tracks find the clips their clip data names.
  void SetAudioClipLookup(AudioClipLookup lookup) { _audioClips = std::move(lookup); }
  std::shared_ptr<const AudioClip> FindAudioClip(const std::string& name) const;

  Observable<Unit> Played() const { return _played.AsObservable(); }
  Observable<Unit> Paused() const { return _paused.AsObservable(); }
  Observable<Unit> Stopped() const { return _stopped.AsObservable(); }

  bool HasGraph() const { return _graph != nullptr; }
  bool InPass() const { return _passDepth > 0; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  friend class TimelineGraph;
  bool DeferIfInPass(std::function<void()> call);
  void BuildGraphIfNeeded();
  void DestroyGraph();
  void RunPass(FrameType type, double from, double to, double delta);
  void RunDeferred();
  double ClockNow();
  void ResetClock();

  std::shared_ptr<TimelineAsset> _asset;
  std::unique_ptr<TimelineGraph> _graph;
  PlayState _state = PlayState::Stopped;
  double _time = 0;
  double _speed = 1;
  double _clockMark = 0;
  bool _warnedNoMixer = false;
  DirectorUpdateMode _updateMode = DirectorUpdateMode::GameTime;
  DirectorWrapMode _wrapMode = DirectorWrapMode::Hold;
  std::unordered_map<std::string, TrackBinding> _bindings;
  std::unordered_map<std::string, std::weak_ptr<GameObject>> _references;
  AudioClipLookup _audioClips;
  std::uint64_t _graphSerial = 0;

  int _passDepth = 0;
  bool _stopRequested = false;
  std::vector<std::function<void()>> _deferred;

  Subject<Unit> _played{"TimelineDirector.Played"};
  Subject<Unit> _paused{"TimelineDirector.Paused"};
  Subject<Unit> _stopped{"TimelineDirector.Stopped"};
};

// Registers the director for scene data.
void RegisterTimelineComponents();

}  // namespace Engine
