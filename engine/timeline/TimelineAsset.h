#pragma once
// Timeline assets: typed, named tracks of clips on one time line, in seconds (doubles, so a
// file written and read back holds the same times). The asset is plain data edited by the
// authoring tools; a director plays a snapshot of it, and every edit made through EditTrack,
// AddTrack, AddClip and the removals raises Revision(), which makes a playing director rebuild
// its graph before its next pass.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class ClipBehaviour;
class TimelineDirector;
class TrackTypeRegistry;
struct TimelineClip;

// The typed data of one clip: what a control clip does, which sound an audio clip plays.
// Clip assets are shared between an asset and its copies (CopyAs).
class ClipAsset {
 public:
  virtual ~ClipAsset() = default;
  // The clip's "asset" object in a timeline file.
  virtual nlohmann::json ToJson() const = 0;
  // A fresh behaviour for this clip, each time a director builds its graph; null when the clip
  // needs none (its mixer still sees its weight).
  virtual std::unique_ptr<ClipBehaviour> CreateBehaviour(TimelineDirector& director, const TimelineClip& clip) const = 0;
};

struct TimelineClip {
  double Start = 0;
  double Duration = 0;
  double ClipIn = 0;    // local time at the clip's start
  double TimeScale = 1;
  double EaseIn = 0;    // linear ramps at the ends; overlaps with clips on the same track add blends
  double EaseOut = 0;
  std::string DisplayName;
  std::shared_ptr<ClipAsset> Asset;

  double End() const { return Start + Duration; }
};

struct TimelineTrack {
  std::string Name;  // the output name bindings use
  std::string Kind;  // a registered track type
  bool Muted = false;
  std::vector<TimelineClip> Clips;
};

class TimelineAsset {
 public:
  explicit TimelineAsset(std::string name, const TrackTypeRegistry* registry = nullptr);

  const std::string& Name() const { return _name; }
  void SetName(std::string name);
  double FrameRate() const { return _frameRate; }
  void SetFrameRate(double frameRate);
  const TrackTypeRegistry& Registry() const { return *_registry; }

  const std::vector<TimelineTrack>& Tracks() const { return _tracks; }
  // The first track with this exact name, or null.
  const TimelineTrack* FindTrack(std::string_view name) const;
  // The end of the last clip; 0 without clips.
  double Duration() const;

  // Editing. Each call counts as a change (Revision()). Field edits go through EditTrack.
  // AddTrack throws std::invalid_argument for a kind the registry does not know.
  TimelineTrack& AddTrack(std::string kind, std::string name);
  TimelineTrack& EditTrack(std::size_t index);
  bool RemoveTrack(std::size_t index);
  // A clip on track `track` holding `asset`, or the kind's default clip data when null.
  // Throws std::out_of_range for a bad track index and std::invalid_argument for a negative or
  // non-finite time.
  TimelineClip& AddClip(std::size_t track, double start, double duration, std::shared_ptr<ClipAsset> asset = nullptr);
  bool RemoveClip(std::size_t track, std::size_t clip);

  // A new asset with the same tracks and clips, sharing the clip assets.
  std::shared_ptr<TimelineAsset> CopyAs(std::string name) const;

  std::uint64_t Revision() const { return _revision; }

 private:
  std::string _name;
  double _frameRate = 60;
  const TrackTypeRegistry* _registry;
  std::vector<TimelineTrack> _tracks;
  std::uint64_t _revision = 1;
};

}  // namespace Engine
