/*
 * Declares a player screen and a chain of three inspector parts. The screen reaches the director
 * through the video track controller and the movies through the movie player controller. On a
 * selection UIPlayableInspector activates its panel, the UIMoviePlayableInspector there turns the
 * record's times into text, and UIClipTiming writes them to the input fields.
 */
#pragma once
// The player screen (the run-time timeline's transport, its playhead at 10 pixels a second of
// director time, and the hidden player's end-of-video chain through the movie list) and the
// inspectors that show the selected clip's timing.
#include "authoring/editor/ClipTrack.h"
#include "authoring/editor/RunTimeTimeline.h"
#include "core/ui/BaseUI.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/video/VideoPlayer.h"

#include <string>

namespace Halfday::Editor {

// The links may be empty: transport calls do nothing without a director, and the playhead and
// video image are skipped when absent.
class UIMoviePlayer : public BaseUI {
  HALFDAY_COMPONENT(UIMoviePlayer, "Halfday::Editor::UIMoviePlayer")

 public:
  static void DescribeFields(Engine::FieldList<UIMoviePlayer>& f) {
    DescribeBaseFields(f);
    f.Add("_videoTrackController", &UIMoviePlayer::_videoTrackController);
    f.Add("_moviePlayerController", &UIMoviePlayer::_moviePlayerController);
    f.Add("_renderVideo", &UIMoviePlayer::_renderVideo);
    f.Add("_arrowTimer", &UIMoviePlayer::_arrowTimer);
    f.AddOperation("Play", &UIMoviePlayer::Play);
    f.AddOperation("Pause", &UIMoviePlayer::Pause);
    f.AddOperation("Stop", &UIMoviePlayer::Stop);
  }

  // Lower than the inspector's 150 and the overlay's 999.
  static constexpr int SortingOrder = 100;

  Engine::Ref<VideoTrackController> _videoTrackController;
  Engine::Ref<MoviePlayerController> _moviePlayerController;
  Engine::Ref<Engine::RawImage> _renderVideo;
  Engine::Ref<Engine::RectTransform> _arrowTimer;
  // Position in the movie list of the clip taken to be playing; EndReached raises it and this
  // class never sets it back.
  int clipIndex = 0;

  void Play();
  void Pause();
  void Stop();
  // The next clip of the movie list on the hidden player; past the last, nothing.
  void EndReached();
  const Engine::Ref<Engine::VideoPlayer>& Player() const { return _videoPlayer; }

 protected:
  void FirstFrame() override;

 private:
  void TakePlayer(const Engine::Ref<Engine::VideoPlayer>& player);
  Engine::TimelineDirector* Director() const;
  Engine::Ref<Engine::VideoPlayer> _videoPlayer;
  // The one live end-of-video subscription. It is disposed before another player is taken, or the
  // old player's ends would advance clipIndex too.
  Engine::Disposable _endReached;
};

// Only shows text: nothing here reads the fields back into the clip's record. A missing field is
// skipped on its own, so the others still fill.
class UIClipTiming : public Engine::Component {
  HALFDAY_COMPONENT(UIClipTiming, "Halfday::Editor::UIClipTiming")

 public:
  static void DescribeFields(Engine::FieldList<UIClipTiming>& f) {
    f.Add("_inputStartTxt", &UIClipTiming::_inputStartTxt);
    f.Add("_inputEndTxt", &UIClipTiming::_inputEndTxt);
    f.Add("_inputDurationTxt", &UIClipTiming::_inputDurationTxt);
  }

  Engine::Ref<Engine::InputField> _inputStartTxt, _inputEndTxt, _inputDurationTxt;

  void SetupStartText(const std::string& text) { Set(_inputStartTxt, text); }
  void SetupEndText(const std::string& text) { Set(_inputEndTxt, text); }
  void SetupDurationText(const std::string& text) { Set(_inputDurationTxt, text); }

 private:
  static void Set(const Engine::Ref<Engine::InputField>& field, const std::string& text) {
    if (Alive(field)) field->SetText(text);
  }
};

// The shortest text that reads back as the same double ("22.5", "0.1").
std::string DoubleText(double value);

class UIMoviePlayableInspector : public Engine::Component {
  HALFDAY_COMPONENT(UIMoviePlayableInspector, "Halfday::Editor::UIMoviePlayableInspector")

 public:
  static void DescribeFields(Engine::FieldList<UIMoviePlayableInspector>& f) {
    f.Add("_uiClipTiming", &UIMoviePlayableInspector::_uiClipTiming);
  }

  Engine::Ref<UIClipTiming> _uiClipTiming;

  void ShowClipTiming(const ClipDataRef& data);
  const ClipDataRef& Shown() const { return _videoClipUIContentData; }

 protected:
  void Wake() override;
  void OnEnable() override;

 private:
  // Shared with the track rather than copied, so it keeps the record alive while shown. The texts
  // are written once per selection and do not follow later edits.
  ClipDataRef _videoClipUIContentData;
};

class UIPlayableInspector : public BaseUI {
  HALFDAY_COMPONENT(UIPlayableInspector, "Halfday::Editor::UIPlayableInspector")

 public:
  static void DescribeFields(Engine::FieldList<UIPlayableInspector>& f) {
    DescribeBaseFields(f);
    f.Add("_moviePlayerPlayableObject", &UIPlayableInspector::_moviePlayerPlayableObject);
  }

  static constexpr int SortingOrder = 150;

  // Expected to carry a UIMoviePlayableInspector. It may start inactive, in which case the
  // selection that opens it is passed on directly.
  Engine::Ref<Engine::GameObject> _moviePlayerPlayableObject;

 protected:
  void FirstFrame() override;
};

}  // namespace Halfday::Editor
