/*
 * Builds the timeline the editor plays and keeps its video clips in step with the clip records.
 * TimelineSystem::Wake makes the asset, gives it to the director and to VideoTrackController, then
 * adds the event, dialog and localized tracks. Each clip record that arrives becomes a video clip,
 * and a watch on the record's timing writes later changes into it. Records are tied to clips by
 * index within the video track.
 */
#include "authoring/editor/RunTimeTimeline.h"

#include "authoring/editor/RenderTextureResource.h"
#include "authoring/editor/ToolEvents.h"
#include "engine/kernel/Log.h"
#include "engine/reactive/FrameSources.h"
#include "engine/timeline/TrackType.h"
#include "story/playback/VideoPlayableAsset.h"
#include "story/tracks/DialogControlTrack.h"
#include "story/tracks/EventControlTrack.h"
#include "story/tracks/LocalizedControlTrack.h"

#include <algorithm>
#include <cmath>

namespace Halfday::Editor {

namespace {
// A clip's times as the timeline takes them: never negative, never non-finite.
double Clamped(double seconds) { return std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0; }
}  // namespace

void VideoTrackController::Wake() {
  auto* self = this;
  ToolEvents::OnCreateVideoClipUIContentData()
      .Subscribe([self](const ClipDataRef& data) {
        // Listed before the clip is made, so the record stays listed even when there is no
        // timeline to add it to.
        self->VideoClipUIContentDataList.push_back(data);
        self->CreateVideoPlayableAsset(data);
      })
      .AddTo(*this);
}

// Must run before the first clip record arrives, or that record gets no timeline clip. A null
// timeline leaves the track unset, which the other methods test for.
void VideoTrackController::Initialized(const Engine::Ref<Engine::TimelineDirector>& director,
                                       const std::shared_ptr<Engine::TimelineAsset>& timeline) {
  _director = director;
  _timelineAsset = timeline;
  _videoTrack.reset();
  if (!_timelineAsset) return;
  _timelineAsset->AddTrack(std::string(VideoPlayableAsset::Kind), VideoTrackName);
  _videoTrack = _timelineAsset->Tracks().size() - 1;
}

void VideoTrackController::CreateVideoPlayableAsset(const ClipDataRef& data) {
  if (!_timelineAsset || !_videoTrack) {
    Engine::Log::Error("Video track: no timeline to add '{}' to", data->VideoFile.FilePath);
    return;
  }
  auto asset = std::make_shared<VideoPlayableAsset>();
  asset->videoMode = VideoMode::URL;
  asset->url = data->VideoFile.FilePath;
  asset->TargetTexture = _renderTexture;
  _timelineAsset->AddClip(*_videoTrack, Clamped(data->Timing.StartTime), Clamped(data->Timing.Duration), asset);
  // Relies on AddClip putting the new clip last. The index is kept instead of an address, as
  // adding clips may move them; it holds only while no clip before it is removed or reordered.
  const std::size_t clip = _timelineAsset->Tracks()[*_videoTrack].Clips.size() - 1;
  _timelineAsset->EditTrack(*_videoTrack).Clips[clip].DisplayName = data->VideoFile.FileName;
  MapVideoClipToVideoPlayableAsset(data, clip);
}

void VideoTrackController::MapVideoClipToVideoPlayableAsset(const ClipDataRef& data, std::size_t clip) {
  _videoPlayableAssetDictionary.emplace_back(data, clip);
  std::weak_ptr<VideoClipUIContentData> weakData = data;
  auto* self = this;
  // The whole TimingInfo is watched, so a change of FrameRate alone can fire too; it then ends at
  // the comparison below.
  _disposables.Add(Engine::ObserveEveryValueChanged([weakData] {
                     auto d = weakData.lock();
                     return d ? d->Timing : TimingInfo{};
                   }).Subscribe([self, clip](const TimingInfo& timing) {
    if (!self->_timelineAsset || !self->_videoTrack) return;
    const auto& current = self->_timelineAsset->Tracks()[*self->_videoTrack].Clips[clip];
    const double start = Clamped(timing.StartTime), duration = Clamped(timing.Duration);
    // Compares the clamped values: a start going from -1 to -2 is 0 both times, so the track is
    // not opened for editing.
    if (current.Start == start && current.Duration == duration) return;
    auto& edited = self->_timelineAsset->EditTrack(*self->_videoTrack).Clips[clip];
    edited.Start = start;
    edited.Duration = duration;
  }));
}

// Matches by identity, so two records of the same file with equal times still find their own
// clips. The pointer leads into the asset; look it up again after clips are added.
const Engine::TimelineClip* VideoTrackController::MappedClip(const ClipDataRef& data) const {
  if (!_timelineAsset || !_videoTrack) return nullptr;
  for (const auto& [mapped, clip] : _videoPlayableAssetDictionary)
    if (mapped == data) return &_timelineAsset->Tracks()[*_videoTrack].Clips[clip];
  return nullptr;
}

void TimelineSystem::Wake() {
  _timelineAsset = std::make_shared<Engine::TimelineAsset>("VideoTimelineEditor");
  if (_playableDirector) _playableDirector->SetAsset(_timelineAsset);
  // Adds the video track ahead of the others. Each track below is then filled right after its
  // AddTrack, while it is still the last one.
  if (_videoTrackController) _videoTrackController->Initialized(_playableDirector, _timelineAsset);

  auto event = std::make_shared<EventControlAsset>();
  event->Data.EventName = "TestGameEventData";
  event->Data.PlayerInventory = {.Invoke = true, .HP = -50, .Money = 500};
  event->Data.RelationshipData = {.Invoke = false, .Character = CharacterEnum::Teyra, .RelationshipAmount = 0};
  event->Data.DialogueVariables = {.Invoke = false, .ClipName = ""};
  _timelineAsset->AddTrack(std::string(EventControlAsset::Kind), EventTrackName);
  // Starts at 10 s and lasts 30 s, so it ends at 40 s.
  _timelineAsset->AddClip(_timelineAsset->Tracks().size() - 1, 10, 30, event);

  _timelineAsset->AddTrack(std::string(DialogControlAsset::Kind), DialogTrackName);
  _timelineAsset->AddClip(_timelineAsset->Tracks().size() - 1, 0, DefaultClipDuration);

  auto localized = std::make_shared<LocalizedControlAsset>();
  localized->Key = LocalizeTrackName;
  _timelineAsset->AddTrack(std::string(LocalizedControlAsset::Kind), LocalizeTrackName);
  _timelineAsset->AddClip(_timelineAsset->Tracks().size() - 1, 0, DefaultClipDuration, localized);
}

std::optional<std::size_t> TimelineSystem::FindTrack(const std::string& name) const {
  if (!_timelineAsset) return std::nullopt;
  const auto& tracks = _timelineAsset->Tracks();
  for (std::size_t i = 0; i < tracks.size(); ++i)
    if (tracks[i].Name == name) return i;
  Engine::Log::Error("TimelineSystem: the timeline has no track '{}'", name);
  return std::nullopt;
}

// Puts the clip named by _videoClip at 0 s for its full length, looping. It makes no clip record,
// so no timing watch follows it and MappedClip cannot find it.
void TimelineSystem::AddVideo() {
  auto track = FindTrack(_videoTrack);
  if (!track) return;
  auto& scene = VideoPlayableAsset::Scene();
  auto clip = scene.FindVideoClip ? scene.FindVideoClip(_videoClip) : nullptr;
  if (!clip) {
    Engine::Log::Error("TimelineSystem: no video clip '{}'", _videoClip);
    return;
  }
  auto asset = std::make_shared<VideoPlayableAsset>();
  asset->videoClip = _videoClip;
  asset->loop = true;
  asset->TargetTexture = VideoRenderTextureName;
  _timelineAsset->AddClip(*track, 0, Clamped(clip->Length), asset);
}

// Writes as well as reads: each clip on the named track is moved to start at 40 s with its
// duration kept. A clip tied to a record stays there until that record's timing changes.
void TimelineSystem::GetClips() {
  auto track = FindTrack(_videoTrack);
  if (!track) return;
  auto& clips = _timelineAsset->EditTrack(*track).Clips;
  for (auto& clip : clips) {
    Engine::Log::Info("TimelineClip {} ({} s from {} s)", clip.DisplayName, clip.Duration, clip.Start);
    clip.Start = 40;
    Engine::Log::Info("timelineclip start {}", clip.Start);
  }
}

}  // namespace Halfday::Editor
