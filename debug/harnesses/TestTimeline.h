#pragma once
// The early timeline harness: when it starts it takes its director's timeline, counts its root
// and output tracks, takes root track 0 as the video track and root track 1 as the subtitle
// text track, and builds the timeline's evaluation graph by hand, with the video track bound to
// the director's object and the text track's mixer made over one input.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/timeline/TimelineGraph.h"

#include <memory>
#include <optional>

namespace Halfday {

class TestTimeline : public Engine::Component {
  HALFDAY_COMPONENT(TestTimeline, "Halfday::TestTimeline")

 public:
  static constexpr const char* VideoTrackKind = "Video";
  static constexpr const char* TextTrackKind = "LocalizedControl";

  static void DescribeFields(Engine::FieldList<TestTimeline>& f) { f.Add("_director", &TestTimeline::_director); }

  Engine::Ref<Engine::TimelineDirector> _director;
  int _rootTrackCount = 0;
  int _outputTrackOut = 0;

  // Root track indices; none when that track is missing or of another kind.
  std::optional<std::size_t> VideoTrack() const { return _videoTrack; }
  std::optional<std::size_t> TextTrack() const { return _textTrack; }
  Engine::TimelineGraph* Graph() const { return _graph.get(); }
  Engine::TrackMixer* TextMixer() const { return _textMixer.get(); }
  // One evaluation pass of the built graph at a time; false without a graph.
  bool Evaluate(double seconds);

 protected:
  void FirstFrame() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<Engine::TimelineAsset> _timelineAsset;
  std::optional<std::size_t> _videoTrack, _textTrack;
  std::unique_ptr<Engine::TimelineGraph> _graph;
  Engine::TimelineTrack _textInput;  // the text track with its first clip: the mixer's one input
  std::unique_ptr<Engine::TrackMixer> _textMixer;
};

}  // namespace Halfday
