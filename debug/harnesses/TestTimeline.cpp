/*
 * Builds a timeline graph by hand and runs single passes over it. FirstFrame takes the director's
 * asset and derives the counts, track indices, graph and text mixer from it. Evaluate depends on
 * that graph and returns false until it exists; OnDestroy takes graph and mixer down.
 */
#include "debug/harnesses/TestTimeline.h"

#include "engine/kernel/Log.h"
#include "engine/timeline/TrackType.h"

namespace Halfday {

namespace {
// Position and kind must both fit: a "Video" track at index 1 is not found when index 0 is asked
// for.
std::optional<std::size_t> TrackOfKind(const Engine::TimelineAsset& asset, std::size_t index, std::string_view kind) {
  const auto& tracks = asset.Tracks();
  if (index >= tracks.size() || tracks[index].Kind != kind) return std::nullopt;
  return index;
}
}  // namespace

void TestTimeline::FirstFrame() {
  _timelineAsset = Engine::Alive(_director) ? _director->Asset() : nullptr;
  if (!_timelineAsset) {
    Engine::Log::Error("TestTimeline: the director has no timeline to build");
    return;
  }
  const auto& tracks = _timelineAsset->Tracks();
  _rootTrackCount = static_cast<int>(tracks.size());
  _outputTrackOut = 0;
  // Each comparison adds 0 or 1, so three named tracks with one muted give 2.
  for (const auto& track : tracks) _outputTrackOut += !track.Muted && !track.Name.empty();
  _videoTrack = TrackOfKind(*_timelineAsset, 0, VideoTrackKind);
  _textTrack = TrackOfKind(*_timelineAsset, 1, TextTrackKind);

  _graph = std::make_unique<Engine::TimelineGraph>(*_director, *_timelineAsset, 1);
  if (_videoTrack) _director->SetBinding(tracks[*_videoTrack].Name, _director->OwnerRef());
  if (_textTrack) {
    _textInput = tracks[*_textTrack];
    // _textInput is a copy, so cutting its clips leaves the asset's track whole.
    if (_textInput.Clips.size() > 1) _textInput.Clips.resize(1);
    const Engine::TrackType* type = _timelineAsset->Registry().Find(_textInput.Kind);
    if (type && type->CreateMixer) _textMixer = type->CreateMixer(*_director, _textInput);
  }
}

bool TestTimeline::Evaluate(double seconds) {
  if (!_graph) return false;
  Engine::PassRequest pass;
  pass.Type = Engine::FrameType::Evaluate;
  // Equal ends make the pass cover one moment instead of a span.
  pass.From = pass.To = seconds;
  pass.Duration = _timelineAsset->Duration();
  const bool stop = false;
  _graph->Run(pass, stop);
  return true;
}

void TestTimeline::OnDestroy() {
  if (_graph) _graph->Destroy(1);
  if (_textMixer) _textMixer->OnDestroy();
  _graph.reset();
  _textMixer.reset();
}

}  // namespace Halfday
