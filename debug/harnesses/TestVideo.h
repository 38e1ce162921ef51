#pragma once
// The early question harness: a question asset names a clip and the time its question shows;
// UpdateClip plays the clip and watches the player's time, and the first reading at or past
// that time opens the conversation of the clip's name (or, at the game's end, shows the dialog
// object). A newer UpdateClip replaces the watch, and a load that arrives after a newer call is
// dropped.
#include "engine/content/Asset.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/reactive/Disposable.h"
#include "engine/video/VideoPlayer.h"

#include <optional>
#include <string>

namespace Halfday {

// A question asset: {"VideoClip": "<file under the assets folder>", "TimeToShowQuestion": 4.5}.
struct QuestionSO {
  std::string VideoClip;
  double TimeToShowQuestion = 0;
  // Nothing, with the reason in error, when a field is missing or of the wrong type.
  static std::optional<QuestionSO> FromAsset(const Engine::Content::DataAsset& asset, std::string& error);
};

struct VideoClipData {
  double Length = 0;
  bool IsLooping = false;
};

class TestVideo : public Engine::Component {
  HALFDAY_COMPONENT(TestVideo, "Halfday::TestVideo")

 public:
  static constexpr const char* QuestionFolder = "Questions/";

  static void DescribeFields(Engine::FieldList<TestVideo>& f);

  Engine::Ref<Engine::VideoPlayer> _videoPlayer;
  Engine::Ref<Engine::GameObject> _dialogObject;
  std::string _startTitle = "Duskward";
  bool _gameEnd = false;
  double CurrentTime = 0;

  Engine::Task<void> UpdateClip(std::string clipName);
  void CheckVieoClipInfo();
  // Change handlers for watched Lua values.
  void OnClipChanged(const std::string& value) { _loading = UpdateClip(value); }
  void OnGameEnd(bool value) { _gameEnd = value; }

  double TimeTrigger() const { return _timeTrigger; }
  const VideoClipData& ClipData() const { return _clipData; }
  const std::optional<QuestionSO>& Question() const { return _questionSO; }
  bool IsWatching() const { return !_checkTimerObserv.IsDisposed(); }

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  void WatchTime();
  void Trigger();

  VideoClipData _clipData;
  double _timeTrigger = 15;
  std::optional<QuestionSO> _questionSO;
  Engine::Disposable _checkTimerObserv;
  std::uint64_t _clipRequest = 0;
  Engine::Task<void> _loading;
};

}  // namespace Halfday
