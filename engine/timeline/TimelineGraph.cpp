/*
 * Holds the running form of a timeline: a copy of each unmuted track with its mixer, its clips'
 * behaviours and their state from pass to pass. The constructor works out the blends between
 * overlapping clips and creates the behaviours. Each Run then computes weights and local times,
 * prepares the mixer, sends pauses before plays, processes the active clips and lets the mixer
 * finish. Destroy must be called before the graph is freed, as that is what sends the final pause
 * and destroy calls. Exceptions from clip and mixer code are logged and do not leave the graph.
 */
#include "engine/timeline/TimelineGraph.h"

#include "engine/kernel/Log.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/timeline/TrackType.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

namespace Engine {

namespace {

// Exactly 1.0f outside the ramps, so mixers can test for full weight with ==.
float RampWeight(double t, double start, double end, double in, double out) {
  // Where both ramps cover t, the lower weight wins. For a clip from 0 to 10 with an ease-in of 2,
  // t = 0.5 gives 0.25; at t = 5 no ramp applies and the result is 1.
  double w = 1;
  bool ramped = false;
  if (in > 0 && t - start < in) {
    w = (t - start) / in;
    ramped = true;
  }
  if (out > 0 && end - t < out) {
    w = std::min(w, (end - t) / out);
    ramped = true;
  }
  return ramped ? float(std::clamp(w, 0.0, 1.0)) : 1.0f;
}

// A throw skips the rest of f, so the amount of work put into one call decides how much is lost: a
// whole track during a pass, a single behaviour during creation and OnDestroy.
template <typename F>
void Guarded(const std::string& assetName, const std::string& trackName, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error("Timeline '{}' track '{}': {}", assetName, trackName, e.what());
  } catch (...) {
    Log::Error("Timeline '{}' track '{}': unknown exception", assetName, trackName);
  }
}

}  // namespace

TimelineGraph::TimelineGraph(TimelineDirector& director, const TimelineAsset& asset, std::uint64_t serial)
    : _director(director), _assetName(asset.Name()), _revision(asset.Revision()) {
  const auto& tracks = asset.Tracks();
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    if (tracks[t].Muted) continue;
    const TrackType* type = asset.Registry().Find(tracks[t].Kind);
    if (!type) {
      Log::Error("Timeline '{}': track '{}' has the unknown type \"{}\" and is left out", _assetName,
                 tracks[t].Name, tracks[t].Kind);
      continue;
    }
    Track& track = _tracks.emplace_back();
    track.Index = t;
    // A copy, so edits to the asset cannot move or free the clips that the inputs and frames refer
    // to. The asset's changed revision brings them in through a new graph.
    track.Data = tracks[t];
    const auto& clips = track.Data.Clips;
    const std::size_t n = clips.size();
    track.Clips.resize(n);
    track.Inputs.resize(n);
    track.Active.assign(n, 0);

    // Overlaps on one track become blends: the later clip ramps in over the overlap, the
    // earlier one out. Sorted by start, each clip meets only the clips that begin inside it.
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    // Only the order of indices is sorted. Clips, Inputs and Active keep the track's own clip
    // order, and clips with equal starts stay in that order too.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return clips[a].Start < clips[b].Start; });
    for (std::size_t k = 0; k < n; ++k) {
      const TimelineClip& first = clips[order[k]];
      for (std::size_t m = k + 1; m < n && clips[order[m]].Start < first.End(); ++m) {
        const TimelineClip& later = clips[order[m]];
        // For clips 0 to 4 and 3 to 6 the overlap is 1: the first gets BlendOut 1 and the second
        // BlendIn 1, so at 3.5 each weighs 0.5. The largest overlap counts when a clip meets
        // several.
        const double overlap = std::min(first.End(), later.End()) - later.Start;
        track.Clips[order[m]].BlendIn = std::max(track.Clips[order[m]].BlendIn, overlap);
        track.Clips[order[k]].BlendOut = std::max(track.Clips[order[k]].BlendOut, overlap);
      }
    }

    Guarded(_assetName, track.Data.Name, [&] {
      if (type->CreateMixer) track.Mixer = type->CreateMixer(director, track.Data);
    });
    // Also covers a CreateMixer that threw or returned null, so the later code can use Mixer
    // without a check.
    if (!track.Mixer) track.Mixer = std::make_unique<TrackMixer>();
    for (std::size_t i = 0; i < n; ++i) {
      // The director's build number comes first, so the same clip has a new id after each rebuild;
      // "3.0.2" is the third clip of the first track in build 3.
      track.Clips[i].Id = fmt::format("{}.{}.{}", serial, t, i);
      if (clips[i].Asset)
        Guarded(_assetName, track.Data.Name,
                [&] { track.Clips[i].Behaviour = clips[i].Asset->CreateBehaviour(director, clips[i]); });
    }
  }
}

// Takes weight and local time from Inputs, so they are those of the latest pass. A pause sent
// between passes therefore reports the values the clip last had.
ClipFrame TimelineGraph::MakeClipFrame(const Track& track, std::size_t i, const FrameInfo& base,
                                       const TrackBinding& binding) const {
  const TimelineClip& clip = track.Data.Clips[i];
  FrameInfo info = base;
  info.EffectiveWeight = track.Inputs[i].Weight;
  info.EffectiveSpeed = base.EffectiveSpeed * clip.TimeScale;
  return ClipFrame{info, track.Inputs[i].LocalTime, clip.Duration, track.Inputs[i].Weight, clip, binding, _director};
}

// stopRequested is a reference to the director's flag, so a Stop made by one track's code is seen
// before the next track begins. The track that made it still runs to its end.
void TimelineGraph::Run(const PassRequest& request, const bool& stopRequested) {
  for (auto& track : _tracks) {
    if (stopRequested) return;
    Guarded(_assetName, track.Data.Name, [&] { RunTrack(track, request); });
  }
}

void TimelineGraph::RunTrack(Track& track, const PassRequest& request) {
  const TrackBinding& binding = _director.Binding(track.Data.Name);
  const double t = request.To;
  const bool playback = request.Type == FrameType::Playback;
  const auto& clips = track.Data.Clips;
  const std::size_t n = clips.size();

  for (std::size_t i = 0; i < n; ++i) {
    const TimelineClip& clip = clips[i];
    ClipState& state = track.Clips[i];
    const double end = clip.End();
    // The end is exclusive, so of two clips 0 to 2 and 2 to 4 only the second is active at 2. With
    // HoldAtEnd, a clip that ends exactly with the timeline stays active there, which keeps the
    // last picture up.
    bool active = (t >= clip.Start && t < end) || (request.HoldAtEnd && t == end && end == request.Duration);
    float weight = active ? RampWeight(t, clip.Start, end, std::max(clip.EaseIn, state.BlendIn),
                                       std::max(clip.EaseOut, state.BlendOut))
                          : 0.0f;
    // At t = 5, a clip starting at 4 with time scale 2 and clip-in 0.5 is at local time 2.5.
    // Inactive clips get a value as well, which then lies outside their range.
    double local = (t - clip.Start) * clip.TimeScale + clip.ClipIn;
    // A clip that this step passed over whole gets its one pass at full weight now.
    if (!active && playback && !state.ActiveLast && request.To > request.From && clip.Start >= request.From &&
        end <= request.To) {
      // A step from 1.0 to 2.0 passes over a clip from 1.2 to 1.5, which is then processed at its
      // end, local time 0.3 at normal scale. It is started in this pass and paused in the next
      // one.
      active = true;
      weight = 1.0f;
      local = clip.Duration * clip.TimeScale + clip.ClipIn;
    }
    track.Active[i] = active;
    track.Inputs[i] = MixerInput{weight, local, state.Behaviour.get(), &clip, state.Id};
  }

  const FrameInfo info{request.Type, request.Delta, 1.0f, request.Speed, true};
  const MixerFrame mixerFrame{info, t, track.Inputs, track.Data, binding, _director};
  track.Mixer->PrepareFrame(mixerFrame);

  // Pauses first, so a clip ending as the next one starts lets go of a shared output first.
  for (std::size_t i = 0; i < n; ++i) {
    ClipState& state = track.Clips[i];
    if (track.Active[i] || !state.Playing) continue;
    state.Playing = false;
    if (state.Behaviour) state.Behaviour->OnPause(MakeClipFrame(track, i, info, binding));
  }
  // Evaluate passes may pause a clip that time has left, but they do not start one.
  if (playback)
    for (std::size_t i = 0; i < n; ++i) {
      ClipState& state = track.Clips[i];
      if (!track.Active[i] || state.Playing) continue;
      // Set before the call, so an OnPlay that throws is not repeated on each frame and the clip
      // still gets its OnPause.
      state.Playing = true;
      if (state.Behaviour) state.Behaviour->OnPlay(MakeClipFrame(track, i, info, binding));
    }
  for (std::size_t i = 0; i < n; ++i) {
    ClipState& state = track.Clips[i];
    state.ActiveLast = track.Active[i];
    if (track.Active[i] && state.Behaviour) state.Behaviour->ProcessFrame(MakeClipFrame(track, i, info, binding));
  }
  track.Mixer->ProcessFrame(mixerFrame);
}

// Clearing Playing makes the next playback pass call OnPlay again for clips still active, which is
// how a resumed director restarts them.
void TimelineGraph::PauseTrack(Track& track, double speed) {
  const TrackBinding& binding = _director.Binding(track.Data.Name);
  const FrameInfo info{FrameType::Playback, 0, 1.0f, speed, false};
  for (std::size_t i = 0; i < track.Clips.size(); ++i) {
    ClipState& state = track.Clips[i];
    if (!state.Playing) continue;
    state.Playing = false;
    if (state.Behaviour) state.Behaviour->OnPause(MakeClipFrame(track, i, info, binding));
  }
}

void TimelineGraph::PauseAll(double speed) {
  for (auto& track : _tracks) Guarded(_assetName, track.Data.Name, [&] { PauseTrack(track, speed); });
}

// Playing clips are paused before anything is destroyed. Each OnDestroy is guarded by itself, so
// one that throws does not keep the others from cleaning up, and the mixer goes after its clips.
void TimelineGraph::Destroy(double speed) {
  PauseAll(speed);
  for (auto& track : _tracks) {
    for (auto& clip : track.Clips)
      if (clip.Behaviour) Guarded(_assetName, track.Data.Name, [&] { clip.Behaviour->OnDestroy(); });
    Guarded(_assetName, track.Data.Name, [&] { track.Mixer->OnDestroy(); });
  }
}

}  // namespace Engine
