#pragma once
// Plays a story clip's timeline with its video in step: the director is started so the video
// clips make their players, held while each player prepares (with time-outs), then resumed.
// Also the transport the overlay and the replay player use: play, pause, stop, skip to the
// dialogue point, fast-forward and seek. Every seek leaves the clip paused.
// A clip change records the journey and watched lists, binds the outputs by track name to the
// scene's objects and audio sources, and chooses between the video's own sound and the three
// audio tracks; the mute flags it sets stay on the clip assets.
#include "engine/audio/AudioSource.h"
#include "engine/kernel/Cancellation.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/reactive/Disposable.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/video/VideoPlayer.h"
#include "story/playback/VideoUrlSwap.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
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

  // Keys of the binding table and the audio track names, matched by "contains".
  static constexpr std::string_view AUDIO_SOURCE_KEY = "AudioSource";
  static constexpr std::string_view BGM_AUDIO_SOURCE_KEY = "BGMAudioSource";
  static constexpr std::string_view VO_AUDIO_SOURCE_KEY = "VOAudioSource";
  static constexpr std::string_view SFX_AUDIO_SOURCE_KEY = "SFXAudioSource";
  static constexpr std::string_view BGM_TRACK_NAME = "BGM Track";
  static constexpr std::string_view VO_TRACK_NAME = "Voice Over (TH) Track";
  static constexpr std::string_view SFX_TRACK_NAME = "SFX Track";
  // The wait, in game time, before a chat clip's music starts.
  static constexpr double CHAT_MUSIC_DELAY_SECONDS = 2.0;

  using BindingTable = std::vector<std::pair<std::string, Engine::Ref<Engine::GameObject>>>;

  static void DescribeFields(Engine::FieldList<PlayableManager>& f) {
    f.AddProperty<Engine::Ref<Engine::TimelineDirector>>(
        "director", [](const PlayableManager& m) { return m._director.lock(); },
        [](PlayableManager& m, Engine::Ref<Engine::TimelineDirector> d) { m._director = d; });
    f.Add("_bindingAssets", &PlayableManager::_bindingAssets);
    f.Add("_saveSlotCheckpoint", &PlayableManager::_saveSlotCheckpoint);
    f.Add("_replayOnly", &PlayableManager::_replayOnly);
  }

  // A replay's own manager beside the story's (the story flowchart in play): enabling it
  // neither switches the scene nor subscribes the story's streams, so a replayed clip never
  // answers a selection, a stop, a slot change or a game start meant for the story; nor does
  // it put back the story clip's streamer swap.
  bool _replayOnly = false;

  void SetDirector(Engine::Ref<Engine::TimelineDirector> director) { _director = std::move(director); }
  Engine::TimelineDirector* Director() const;
  void SetBindingAssets(BindingTable table) { _bindingAssets = std::move(table); }
  // Save slot to the checkpoint clip that slot starts from.
  using CheckpointTable = std::vector<std::pair<int, std::string>>;
  void SetSaveSlotCheckpoints(CheckpointTable table) { _saveSlotCheckpoint = std::move(table); }
  // Records a save-slot change: a checkpoint clip joins the journey, the slot the slot history.
  void OnSaveSlotChanged(int slot);
  // Both cut the journey and the slot history back to the previous clip and its slot; play
  // again asks for that slot's game (OnLoadGameSlot), through the main menu it loads the slot.
  void OnPlayAgain();
  void OnPlayAgainWithMainMenu();

  // The clip selected by the dialogue flow; played only while the story says to continue.
  void OnSelectTimeline(const std::string& clipName);
  // Starts the named clip; runs on in the background (the chat music waits).
  void ChangeTimeline(const std::string& clipName);
  // Binds the director's timeline and starts it synchronised from time 0.
  void StartBinding();
  // The audio mode: the video's own sound, or the music, voice-over and effects tracks.
  void HandleMutePlayableAsset(const std::shared_ptr<Engine::TimelineAsset>& asset);
  static bool CheckHasAllAudioTracks(const Engine::TimelineAsset& asset);
  static void MuteVideoTracksInAsset(const Engine::TimelineAsset& asset);
  static void UnmuteVideoTracksInAsset(const Engine::TimelineAsset& asset);
  void SetAudioSourceToPlayableAsset(const Engine::TimelineAsset& asset);
  void BindAudioTracksForTimeline(const Engine::TimelineAsset& asset);
  void BindAudioTrackToSource(const Engine::TimelineTrack& track);

  // The audio source of a binding entry; null when the key is absent or carries none.
  Engine::Ref<Engine::AudioSource> BindingAudioSource(std::string_view key) const;
  // The "AudioSource" entry of the first live clip player; what the video volume applies to.
  static Engine::Ref<Engine::AudioSource> FindVideoAudioSource();

  const std::string& CurrentPlayableName() const { return _currentPlayableName; }
  bool IsChatMusicPending() const { return _chatMusicCts.has_value(); }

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
  void Subscribe();
  void OnGameStart();
  Engine::Task<void> PlayChatMusicLater(Engine::CancellationToken token);
  void CancelChatMusic();
  Engine::Task<void> RunSynced(Engine::CancellationToken token);
  Engine::Task<void> WaitAndPlayProcess(Engine::CancellationToken token);
  Engine::Task<bool> WaitForVideoPlayersAsync(Engine::CancellationToken token);
  Engine::Task<bool> PrepareVideoPlayerAsync(Engine::Ref<Engine::VideoPlayer> player, Engine::CancellationToken token);

  std::weak_ptr<Engine::TimelineDirector> _director;
  bool _isPaused = false;
  std::optional<Engine::CancellationTokenSource> _syncCts;
  std::vector<std::weak_ptr<Engine::VideoPlayer>> _activeVideoPlayers;
  Engine::Disposable _playerCreated;
  BindingTable _bindingAssets;
  CheckpointTable _saveSlotCheckpoint;
  std::string _currentPlayableName;
  std::optional<Engine::CancellationTokenSource> _chatMusicCts;
  Engine::DisposableList _disposables;
};

}  // namespace Halfday
