#pragma once
// A fixture track type "Probe" for timeline tests. Its clips carry a label (and an optional
// exposed reference "target"); its behaviours and mixer write what they see into a shared
// ProbeLog: every pass's weights (a row per mixer process), each callback as text, and the
// acts of a mixer that acts once per entry into full weight (as the game's control tracks do).
#include "engine/timeline/ExposedReference.h"
#include "engine/timeline/JsonFields.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/timeline/TrackType.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TimelineTests {

struct WeightRow {
  std::string Track;
  Engine::FrameType Type;
  double Time;
  std::vector<float> Weights;
};

struct ProbeLog {
  std::vector<std::string> Events;  // "play A", "frame A", "pause A", "destroy A", "mix Track", "act A"
  std::vector<WeightRow> Rows;
  // Called from a clip's frame callback with the clip's label (tests stop or seek from here).
  std::function<void(Engine::TimelineDirector&, const std::string&)> OnClipFrame;
  std::map<std::string, Engine::Ref<Engine::GameObject>> Resolved;  // label → its target at build

  int Count(const std::string& event) const { return int(std::count(Events.begin(), Events.end(), event)); }
  std::vector<WeightRow> RowsOf(const std::string& track) const {
    std::vector<WeightRow> out;
    for (auto& r : Rows)
      if (r.Track == track) out.push_back(r);
    return out;
  }
};

class ProbeClip : public Engine::ClipAsset {
 public:
  std::string Label;
  Engine::ExposedReference Target;
  std::shared_ptr<ProbeLog> Log;

  nlohmann::json ToJson() const override { return {{"label", Label}, {"target", Target.ToJson()}}; }

  std::unique_ptr<Engine::ClipBehaviour> CreateBehaviour(Engine::TimelineDirector& director,
                                                         const Engine::TimelineClip&) const override {
    Log->Resolved[Label] = director.ResolveObject(Target);
    return std::make_unique<Behaviour>(Label, Log);
  }

 private:
  class Behaviour : public Engine::ClipBehaviour {
   public:
    Behaviour(std::string label, std::shared_ptr<ProbeLog> log) : _label(std::move(label)), _log(std::move(log)) {}
    void OnPlay(const Engine::ClipFrame&) override { _log->Events.push_back("play " + _label); }
    void ProcessFrame(const Engine::ClipFrame& frame) override {
      _log->Events.push_back("frame " + _label);
      if (_log->OnClipFrame) _log->OnClipFrame(frame.Director, _label);
    }
    void OnPause(const Engine::ClipFrame&) override { _log->Events.push_back("pause " + _label); }
    void OnDestroy() override { _log->Events.push_back("destroy " + _label); }

   private:
    std::string _label;
    std::shared_ptr<ProbeLog> _log;
  };
};

// Acts once per clip entering full weight; forgets a clip whose weight drops below 1.
class ProbeMixer : public Engine::TrackMixer {
 public:
  explicit ProbeMixer(std::shared_ptr<ProbeLog> log) : _log(std::move(log)) {}

  void ProcessFrame(const Engine::MixerFrame& frame) override {
    WeightRow row{frame.Track.Name, frame.Info.Type, frame.RootTime, {}};
    for (const auto& input : frame.Inputs) {
      row.Weights.push_back(input.Weight);
      const std::string id(input.Id);
      auto listed = std::find(_acted.begin(), _acted.end(), id);
      if (input.Weight >= 1.0f && listed == _acted.end()) {
        _acted.push_back(id);
        _log->Events.push_back("act " + static_cast<const ProbeClip&>(*input.Clip->Asset).Label);
      } else if (input.Weight < 1.0f && listed != _acted.end()) {
        _acted.erase(listed);
      }
    }
    _log->Rows.push_back(std::move(row));
    _log->Events.push_back("mix " + frame.Track.Name);
  }
  void OnDestroy() override { _log->Events.push_back("destroy mixer"); }

 private:
  std::shared_ptr<ProbeLog> _log;
  std::vector<std::string> _acted;
};

inline Engine::TrackType ProbeTrackType(std::shared_ptr<ProbeLog> log) {
  Engine::TrackType type;
  type.Kind = "Probe";
  type.ReadClip = [log](const Engine::Json::Cursor& j) {
    Engine::JsonFields fields(j);
    auto clip = std::make_shared<ProbeClip>();
    clip->Label = fields.String("label", "");
    if (auto target = fields.Find("target")) clip->Target = Engine::ExposedReference::FromJson(*target);
    fields.RefuseOthers();
    clip->Log = log;
    return clip;
  };
  type.NewClip = [log] {
    auto clip = std::make_shared<ProbeClip>();
    clip->Log = log;
    return clip;
  };
  type.CreateMixer = [log](Engine::TimelineDirector&, const Engine::TimelineTrack&) {
    return std::make_unique<ProbeMixer>(log);
  };
  return type;
}

}  // namespace TimelineTests
