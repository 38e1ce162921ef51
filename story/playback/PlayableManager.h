#pragma once
// Plays a story clip's timeline with its video in step: the director is started so the video
// clips make their players, held while each player prepares (with time-outs), then resumed.
// Also the transport the overlay and the replay player use: play, pause, stop, skip to the
// dialogue point, fast-forward and seek. Every seek leaves the clip paused.
#include "engine/kernel/Cancellation.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/reactive/Disposable.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/video/VideoPlayer.h"
#include "story/playback/VideoUrlSwap.h"

#include <memory>
#include <optional>
#include <vector>

namespace Halfday {

class PlayableManager : public Engine::Component {
  HALFDAY_COMPONENT(PlayableManager, "Halfday::PlayableManager")

 public:
  // Real-time limits, tested once a frame, and the settling time before the resume.
  static constexpr double VIDEO_PLAYER_DISCOVERY_TIMEOUT = 0.5;
  static constexpr double VIDEO_PREPARE_TIMEOUT = 2.0;
  static constexpr double RESUME_DELAY_SECONDS = 0.05;
  // The track kind whose clips mark the dialogue point.
  static constexpr std::string_view DialogControlKind = "DialogControl";

  void SetDirector(Engine::Ref<Engine::TimelineDirector> director) { _director = std::move(director); }
  Engine::TimelineDirector* Director() const;

  void PlaySyncedAsync();
  void CancelCurrentSync();
  void Play();
  void Pause();
  void Stop();
  void Skip(float seconds);
  double GetDialogueTimeTrack() const;
  void SetTimelineTime(double seconds);
  void FastForward(float seconds);
  float GetTrackDuration() const;

  bool IsPaused() const { return _isPaused; }
  bool IsStarting() const { return _syncCts.has_value(); }
  std::size_t ActiveVideoPlayerCount() const { return _activeVideoPlayers.size(); }

  // The streamer-mode swap of the clip in play, one for the class: a clip change hands it to
  // StreamerModeManager::TimelineForClip after RestoreURL, which also runs on enable and disable.
  static VideoUrlSwap& StreamerSwap();
  static void RestoreURL() { StreamerSwap().Restore(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void HandleVideoPlayerCreated(Engine::VideoPlayer* player);
  Engine::Task<void> RunSynced(Engine::CancellationToken token);
  Engine::Task<void> WaitAndPlayProcess(Engine::CancellationToken token);
  Engine::Task<bool> WaitForVideoPlayersAsync(Engine::CancellationToken token);
  Engine::Task<bool> PrepareVideoPlayerAsync(Engine::Ref<Engine::VideoPlayer> player, Engine::CancellationToken token);

  std::weak_ptr<Engine::TimelineDirector> _director;
  bool _isPaused = false;
  std::optional<Engine::CancellationTokenSource> _syncCts;
  std::vector<std::weak_ptr<Engine::VideoPlayer>> _activeVideoPlayers;
  Engine::Disposable _playerCreated;
};

}  // namespace Halfday
