#pragma once
// What a director's pass hands to the behaviours of a built graph. One pass runs at one root
// time; for each unmuted track, in order:
//   1. the mixer's PrepareFrame (root time, every clip's weight);
//   2. OnPause of the clips that stopped being active (or, for a director pause, all playing ones);
//   3. OnPlay of the clips that became active, on Playback passes only;
//   4. ProcessFrame of the active clips;
//   5. the mixer's ProcessFrame with the track's binding.
// A clip's weight is exactly 1.0f while it is active outside its ease and blend ramps.
#include "engine/kernel/Object.h"
#include "engine/kernel/Ref.h"

#include <memory>
#include <span>
#include <string_view>

namespace Engine {

class TimelineDirector;
struct TimelineClip;
struct TimelineTrack;

enum class FrameType {
  Playback,  // the director's time moved on while playing
  Evaluate,  // one pass at a set time (a seek, a scrub, Evaluate())
};

struct FrameInfo {
  FrameType Type = FrameType::Playback;
  double DeltaTime = 0;        // root time moved in this pass
  float EffectiveWeight = 1;   // of the clip (the mixer gets 1)
  double EffectiveSpeed = 1;   // root speed × the clip's time scale
  bool DirectorPlaying = true; // false in the pause callbacks of a director pause or stop
};

// The object (or component) bound to a track's output name; weakly held.
class TrackBinding {
 public:
  TrackBinding() = default;
  explicit TrackBinding(const Ref<GameObject>& object) : _object(object) {}
  explicit TrackBinding(const Ref<Component>& component)
      : _object(component ? component->OwnerRef() : nullptr), _component(component), _byComponent(true) {}

  Ref<GameObject> Object() const {
    auto o = _object.lock();
    return Alive(o) ? o : nullptr;
  }
  // The bound component when it is a T, else the first T on the bound object; null when
  // nothing alive is bound.
  template <typename T>
  Ref<T> As() const {
    if (_byComponent) {
      auto c = _component.lock();
      return Alive(c) ? std::dynamic_pointer_cast<T>(c) : nullptr;
    }
    auto o = Object();
    return o ? o->GetComponent<T>() : nullptr;
  }
  bool IsBound() const { return Object() != nullptr; }

 private:
  std::weak_ptr<GameObject> _object;
  std::weak_ptr<Component> _component;
  bool _byComponent = false;
};

struct ClipFrame {
  FrameInfo Info;
  double LocalTime = 0;  // (root time − start) × time scale + clip-in
  double Duration = 0;   // the clip's duration on the time line
  float Weight = 0;
  const TimelineClip& Clip;
  const TrackBinding& Binding;
  TimelineDirector& Director;
};

class ClipBehaviour {
 public:
  virtual ~ClipBehaviour() = default;
  virtual void OnPlay(const ClipFrame&) {}
  virtual void ProcessFrame(const ClipFrame&) {}
  virtual void OnPause(const ClipFrame&) {}
  // The graph is going (stop, a new asset, a rebuild).
  virtual void OnDestroy() {}
};

struct MixerInput {
  float Weight = 0;
  double LocalTime = 0;
  ClipBehaviour* Behaviour = nullptr;  // null for clips without one
  const TimelineClip* Clip = nullptr;
  std::string_view Id;  // stable while the graph lives, distinct per clip
};

struct MixerFrame {
  FrameInfo Info;
  double RootTime = 0;
  std::span<const MixerInput> Inputs;
  const TimelineTrack& Track;
  const TrackBinding& Binding;
  TimelineDirector& Director;
};

class TrackMixer {
 public:
  virtual ~TrackMixer() = default;
  virtual void PrepareFrame(const MixerFrame&) {}
  virtual void ProcessFrame(const MixerFrame&) {}
  virtual void OnDestroy() {}
};

}  // namespace Engine
