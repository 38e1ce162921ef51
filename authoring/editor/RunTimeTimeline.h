#pragma once
// The timeline the editor builds at run time and plays through a director: a video track that
// mirrors every clip of the track (start and duration followed every frame), and the test
// tracks of the story's kinds (an event at 10 s, a dialog clip, a subtitle key). The story
// tracks act only on game components bound to them, and none are bound here, so their clips
// reach nothing.
#include "authoring/editor/EditorRecords.h"
#include "engine/reactive/Disposable.h"
#include "engine/timeline/TimelineDirector.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Halfday::Editor {

class VideoTrackController : public Engine::Component {
  HALFDAY_COMPONENT(VideoTrackController, "Halfday::Editor::VideoTrackController")

 public:
  static void DescribeFields(Engine::FieldList<VideoTrackController>& f) {
    f.Add("_renderTexture", &VideoTrackController::_renderTexture);
  }

  static constexpr const char* VideoTrackName = "VideoTrack";

  // The texture name the clips render into (the scene's texture lookup resolves it).
  std::string _renderTexture = "Textures/VideoRenderTexture";
  std::vector<ClipDataRef> VideoClipUIContentDataList;

  const Engine::Ref<Engine::TimelineDirector>& Director() const { return _director; }
  const std::shared_ptr<Engine::TimelineAsset>& Timeline() const { return _timelineAsset; }

  // Keeps both and adds the video track.
  void Initialized(const Engine::Ref<Engine::TimelineDirector>& director,
                   const std::shared_ptr<Engine::TimelineAsset>& timeline);
  void CreateVideoPlayableAsset(const ClipDataRef& data);
  // Enters data -> clip and follows the data's timing every frame.
  void MapVideoClipToVideoPlayableAsset(const ClipDataRef& data, std::size_t clip);
  // The clip of the video track mirroring data, when there is one.
  const Engine::TimelineClip* MappedClip(const ClipDataRef& data) const;

 protected:
  void Wake() override;

 private:
  Engine::Ref<Engine::TimelineDirector> _director;
  std::shared_ptr<Engine::TimelineAsset> _timelineAsset;
  std::optional<std::size_t> _videoTrack;
  std::vector<std::pair<ClipDataRef, std::size_t>> _videoPlayableAssetDictionary;
  Engine::DisposableList _disposables;
};

class TimelineSystem : public Engine::Component {
  HALFDAY_COMPONENT(TimelineSystem, "Halfday::Editor::TimelineSystem")

 public:
  static void DescribeFields(Engine::FieldList<TimelineSystem>& f) {
    f.Add("_playableDirector", &TimelineSystem::_playableDirector);
    f.Add("_videoClip", &TimelineSystem::_videoClip);
    f.Add("_videoTrackController", &TimelineSystem::_videoTrackController);
    f.Add("_videoTrack", &TimelineSystem::_videoTrack);
    f.AddOperation("AddVideo", &TimelineSystem::AddVideo);
    f.AddOperation("GetClips", &TimelineSystem::GetClips);
  }

  Engine::Ref<Engine::TimelineDirector> _playableDirector;
  std::string _videoClip;  // a video clip name the scene resolves
  Engine::Ref<VideoTrackController> _videoTrackController;
  std::string _videoTrack = VideoTrackController::VideoTrackName;

  static constexpr const char* EventTrackName = "Event Track";
  static constexpr const char* DialogTrackName = "DialogControlTrack";
  static constexpr const char* LocalizeTrackName = "Localize Track";
  // Clips added without a length of their own.
  static constexpr double DefaultClipDuration = 5.0;

  const std::shared_ptr<Engine::TimelineAsset>& Timeline() const { return _timelineAsset; }

  // A looping clip of _videoClip on _videoTrack.
  void AddVideo();
  // Logs every clip of _videoTrack and moves its start to 40 s.
  void GetClips();

 protected:
  // Built when it wakes, so the track exists before any timing arrives or the player screen
  // reads the director.
  void Wake() override;

 private:
  std::optional<std::size_t> FindTrack(const std::string& name) const;
  std::shared_ptr<Engine::TimelineAsset> _timelineAsset;
};

}  // namespace Halfday::Editor
