/*
 * Holds the tracks and clips of a timeline and checks new ones before they are stored. A
 * successful edit raises _revision; a director compares that number with the one its graph was
 * built from, so a change reaches playback through a rebuild and the running graph is left alone.
 * Tracks and clips sit in vectors and are addressed by index, so a removal shifts the indices
 * after it.
 */
#include "engine/timeline/TimelineAsset.h"

#include "engine/timeline/TrackType.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Engine {

// A null registry means the global one. Only the pointer is kept, so a registry passed in must
// outlive this asset and the copies CopyAs makes of it.
TimelineAsset::TimelineAsset(std::string name, const TrackTypeRegistry* registry)
    : _name(std::move(name)), _registry(registry ? registry : &TrackTypeRegistry::Global()) {}

void TimelineAsset::SetName(std::string name) {
  _name = std::move(name);
  ++_revision;
}

void TimelineAsset::SetFrameRate(double frameRate) {
  if (!std::isfinite(frameRate) || frameRate <= 0)
    throw std::invalid_argument("a timeline's frame rate must be a positive number");
  _frameRate = frameRate;
  ++_revision;
}

const TimelineTrack* TimelineAsset::FindTrack(std::string_view name) const {
  for (auto& track : _tracks)
    if (track.Name == name) return &track;
  return nullptr;
}

double TimelineAsset::Duration() const {
  double end = 0;
  for (auto& track : _tracks)
    for (auto& clip : track.Clips) end = std::max(end, clip.End());
  return end;
}

TimelineTrack& TimelineAsset::AddTrack(std::string kind, std::string name) {
  if (!_registry->Find(kind)) throw std::invalid_argument("unknown track type \"" + kind + "\"");
  ++_revision;
  return _tracks.emplace_back(TimelineTrack{std::move(name), std::move(kind), false, {}});
}

// The revision rises at this call, not when the returned reference is written to, so a later
// change needs a fresh call. Adding or removing tracks can invalidate the reference.
TimelineTrack& TimelineAsset::EditTrack(std::size_t index) {
  ++_revision;
  return _tracks.at(index);
}

bool TimelineAsset::RemoveTrack(std::size_t index) {
  if (index >= _tracks.size()) return false;
  _tracks.erase(_tracks.begin() + std::ptrdiff_t(index));
  ++_revision;
  return true;
}

TimelineClip& TimelineAsset::AddClip(std::size_t track, double start, double duration,
                                     std::shared_ptr<ClipAsset> asset) {
  auto& target = _tracks.at(track);
  if (!std::isfinite(start) || !std::isfinite(duration) || duration < 0)
    throw std::invalid_argument("a clip needs a finite start and a finite, non-negative duration");
  if (!asset) {
    const TrackType* type = _registry->Find(target.Kind);
    if (!type || !type->NewClip) throw std::invalid_argument("track type \"" + target.Kind + "\" makes no clips");
    asset = type->NewClip();
  }
  ++_revision;
  TimelineClip clip;
  clip.Start = start;
  clip.Duration = duration;
  clip.Asset = std::move(asset);
  return target.Clips.emplace_back(std::move(clip));
}

bool TimelineAsset::RemoveClip(std::size_t track, std::size_t clip) {
  if (track >= _tracks.size() || clip >= _tracks[track].Clips.size()) return false;
  auto& clips = _tracks[track].Clips;
  clips.erase(clips.begin() + std::ptrdiff_t(clip));
  ++_revision;
  return true;
}

// Only the frame rate and the tracks are carried over; the copy counts its own revisions from 1.
std::shared_ptr<TimelineAsset> TimelineAsset::CopyAs(std::string name) const {
  auto copy = std::make_shared<TimelineAsset>(std::move(name), _registry);
  copy->_frameRate = _frameRate;
  copy->_tracks = _tracks;
  return copy;
}

}  // namespace Engine
