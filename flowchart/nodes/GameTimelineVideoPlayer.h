#pragma once
// The story flowchart's replay of a watched scene: on OnSelectVideoTimeline it takes the
// scene's timeline from TimelineTools, points its video at the player's own file in streamer
// mode (each clip put back on enable, disable and quit), hands it to the replay PlayableManager
// and shows the video overlay; the overlay's slider seeks. Disabled (its chart closing), it stops
// the replay and hides the overlay. It acts only while it is active and
// enabled, so placed under its panel's content it ignores selections while the panel is hidden
// (play and the survey points publish the same stream).
#include "engine/kernel/ComponentRegistry.h"
#include "story/playback/VideoUrlSwap.h"

#include <memory>
#include <string>

namespace Engine {
class AudioSource;
class Slider;
}  // namespace Engine

namespace Halfday {

class PlayableManager;
class TimelineTools;
class UIVideoPlayer;
class UIVideoPlayerController;

class GameTimelineVideoPlayer : public Engine::Component {
  HALFDAY_COMPONENT(GameTimelineVideoPlayer, "Halfday::GameTimelineVideoPlayer")

 public:
  static void DescribeFields(Engine::FieldList<GameTimelineVideoPlayer>& f);

  Engine::Ref<UIVideoPlayer> _uiVideoPlayer;
  Engine::Ref<UIVideoPlayerController> _uiVideoPlayerController;
  Engine::Ref<PlayableManager> _playableManager;
  Engine::Ref<TimelineTools> _timelineTools;
  Engine::Ref<Engine::AudioSource> _audioSourceOutput;

  // Whether any clip still points at a streamer file.
  bool HasSwappedUrls() const { return !_timelineVideoURLMapping.Empty(); }

 protected:
  void FirstFrame() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  void OnSelectVideoTimeline(const std::string& timelineName);
  void OnSliderValue(float seconds);
  void RestoreUrls();
  VideoUrlSwap _timelineVideoURLMapping;
  std::weak_ptr<Engine::Slider> _slider;
  int _sliderListener = 0;
};

}  // namespace Halfday
