#pragma once
// A director's built graph: a snapshot of the asset's unmuted tracks with their mixers and
// clip behaviours, and the per-clip state that passes carry from frame to frame. Owned and
// driven by TimelineDirector only.
#include "engine/timeline/Playable.h"
#include "engine/timeline/TimelineAsset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class TimelineDirector;

struct PassRequest {
  FrameType Type = FrameType::Playback;
  double From = 0;  // root time of the previous pass (or of the seek)
  double To = 0;    // root time of this pass
  double Delta = 0;
  double Speed = 1;
  double Duration = 0;
  bool HoldAtEnd = true;
};

class TimelineGraph {
 public:
  TimelineGraph(TimelineDirector& director, const TimelineAsset& asset, std::uint64_t serial);
  TimelineGraph(const TimelineGraph&) = delete;
  TimelineGraph& operator=(const TimelineGraph&) = delete;

  std::uint64_t Revision() const { return _revision; }
  // Stops between tracks once `stopRequested` is set.
  void Run(const PassRequest& request, const bool& stopRequested);
  // The pause callbacks of every playing clip (director pause: DirectorPlaying is false).
  void PauseAll(double speed);
  // Pause callbacks, then the clips' and mixers' destroy callbacks.
  void Destroy(double speed);

 private:
  struct ClipState {
    std::unique_ptr<ClipBehaviour> Behaviour;
    std::string Id;
    double BlendIn = 0;
    double BlendOut = 0;
    bool Playing = false;     // OnPlay ran and OnPause has not
    bool ActiveLast = false;  // active in the previous pass
  };
  struct Track {
    std::size_t Index = 0;
    TimelineTrack Data;  // the snapshot; its clip assets are the asset's own
    std::unique_ptr<TrackMixer> Mixer;
    std::vector<ClipState> Clips;
    std::vector<MixerInput> Inputs;
    std::vector<char> Active;
  };

  void RunTrack(Track& track, const PassRequest& request);
  void PauseTrack(Track& track, double speed);
  ClipFrame MakeClipFrame(const Track& track, std::size_t i, const FrameInfo& base, const TrackBinding& binding) const;

  TimelineDirector& _director;
  std::string _assetName;
  std::uint64_t _revision;
  std::vector<Track> _tracks;
};

}  // namespace Engine
