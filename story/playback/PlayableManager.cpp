/*
 * Plays story clips on a timeline director in step with their videos and sound. ChangeTimeline
 * finds a clip's asset, settles whether the video or the audio tracks are heard, binds the sources
 * and starts it. A start plays the director until video players appear, pauses it while they
 * prepare, then resumes it. One cancellation source covers that start and another the delayed chat
 * music; stopping or disabling cancels both, pausing just the start. A replay-only manager leaves
 * the story signals alone and still collects video players.
 */
#include "story/playback/PlayableManager.h"

#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "core/keys/CanvasKeys.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/settings/SettingsHolders.h"
#include "core/sound/SoundManager.h"
#include "core/utils/EnumHelper.h"
#include "engine/timeline/AudioTrack.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "story/flow/GameDialog.h"
#include "story/playback/PlayableAssets.h"
#include "story/playback/StreamerModeManager.h"
#include "story/playback/VideoPlayableAsset.h"
#include "story/playback/VideoPlayerOverlay.h"
#include "story/state/DialogueVariableManager.h"
#include "story/state/GameSave.h"
#include "story/state/GameState.h"
#include "story/state/GameplayRecords.h"

#include <algorithm>
#include <optional>

namespace Halfday {

using namespace Engine;

namespace {

// Clock for the two time-outs below, which use differences between readings.
double Now() { return Runtime::Current().RealtimeSinceStartup(); }

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Every video clip asset of the asset's video tracks.
template <typename F>
void ForEachVideoClip(const TimelineAsset& asset, F&& visit) {
  for (const auto& track : asset.Tracks()) {
    if (track.Kind != VideoPlayableAsset::Kind) continue;
    for (const auto& clip : track.Clips)
      if (auto video = std::dynamic_pointer_cast<VideoPlayableAsset>(clip.Asset)) visit(*video);
  }
}

// A missing data centre or settings record counts as off.
bool StreamerModeOn() {
  auto center = PersistentDataCenter::Instance();
  auto control = center ? center->ControlSettingData() : nullptr;
  return control && control->Data->EnableStreamerMode;
}

bool IsAudioTrack(const TimelineTrack& track) { return track.Kind == AudioClipAsset::Kind; }

// Requests outside the gameplay scene, or without a game state to hold them, are dropped.
void ChangeActiveState(bool add) {
  if (!GameManager::Instance() || GameManager::Instance()->CurrentScene != SceneEnum::GamePlay) return;
  auto manager = GamePlayManager::Instance();
  if (!manager || !manager->GameState) return;
  if (add) {
    manager->GameState->AddState(ActiveStateEnum::WaitingForChat);
  } else {
    manager->GameState->RemoveState(ActiveStateEnum::WaitingForChat);
  }
}

}  // namespace

// Gives null when the director has expired and also when it is still referenced but no longer
// alive. Fetch it again after a wait, since it can go in between.
TimelineDirector* PlayableManager::Director() const {
  auto director = _director.lock();
  return Alive(director) ? director.get() : nullptr;
}

// One swap shared by all managers, which is why a replay-only one must not restore it when it is
// disabled.
VideoUrlSwap& PlayableManager::StreamerSwap() {
  static VideoUrlSwap swap;
  return swap;
}

void PlayableManager::OnEnable() {
  if (!_replayOnly) {
    RestoreURL();
    GameManager::SwitchScene(SceneEnum::GameTimeline);
    Subscribe();
  }
  // Drops an earlier subscription first, so a player is not caught twice.
  _playerCreated.Dispose();
  _playerCreated = VideoPlayableAsset::OnVideoPlayerCreated().Subscribe(
      [this](VideoPlayer* player) { HandleVideoPlayerCreated(player); });
}

void PlayableManager::OnDisable() {
  // The swap is the story clip's; a replay's manager leaves it to the story's.
  if (!_replayOnly) RestoreURL();
  // Both waits are cancelled before the director stops, so neither a start nor the chat music
  // carries on after the disable.
  CancelCurrentSync();
  CancelChatMusic();
  if (auto* director = Director()) director->Stop();
  _disposables.Clear();
  _playerCreated.Dispose();
  _activeVideoPlayers.clear();
}

// Repeats the cancels for a component that goes away; each does nothing when its source is already
// empty.
void PlayableManager::OnDestroy() {
  _playerCreated.Dispose();
  CancelCurrentSync();
  CancelChatMusic();
}

void PlayableManager::Subscribe() {
  // Cleared first, so subscribing again does not double the handlers. They capture a bare this,
  // and OnDisable ends them through this list.
  _disposables.Clear();
  GamePlayEvents::OnStopVideo().Subscribe([this](Unit) { Stop(); }).AddTo(_disposables);
  GamePlayEvents::OnSkipVideo().Subscribe([this](float seconds) { Skip(seconds); }).AddTo(_disposables);
  GameDialog::OnSelectTimeline().Subscribe([this](const std::string& clip) { OnSelectTimeline(clip); }).AddTo(_disposables);
  GamePlayEvents::OnPlayAgain().Subscribe([this](Unit) { OnPlayAgain(); }).AddTo(_disposables);
  GamePlayEvents::OnPlayAgainWithMainMenu().Subscribe([this](Unit) { OnPlayAgainWithMainMenu(); }).AddTo(_disposables);
  GamePlayEvents::OnGameStart().Subscribe([this](Unit) { OnGameStart(); }).AddTo(_disposables);
  GamePlayEvents::OnSaveSlotChanged().Subscribe([this](int slot) { OnSaveSlotChanged(slot); }).AddTo(_disposables);
  GamePlayEvents::OnVideoSendChatMessage().Subscribe([](Unit) { ChangeActiveState(true); }).AddTo(_disposables);
  GamePlayEvents::OnUISendChatMessage().Subscribe([](Unit) { ChangeActiveState(false); }).AddTo(_disposables);
}

// The clip is dropped, not kept for later, when the dialogue variables say the scene is not to
// continue.
void PlayableManager::OnSelectTimeline(const std::string& clipName) {
  const bool proceed = DialogueVariableManager::Instance()->IsContinueScene();
  Log::Info("OnSelectTimeline {}", clipName);
  Log::Info("IsContinueScene {}", proceed);
  if (proceed) ChangeTimeline(clipName);
}

// Picks the clip from the first source that has one: the fixed checkpoint list, then the clip
// stored for the slot, then the current clip name.
void PlayableManager::OnSaveSlotChanged(int slot) {
  Log::Info("OnSaveSlotChanged {}", slot);
  std::string clip;
  auto checkpoint = std::find_if(_saveSlotCheckpoint.begin(), _saveSlotCheckpoint.end(),
                                 [slot](const auto& entry) { return entry.first == slot; });
  if (checkpoint != _saveSlotCheckpoint.end()) {
    clip = checkpoint->second;
    Log::Info("_saveSlotCheckpoint {} contain clip {}", slot, clip);
  } else {
    auto variables = DialogueVariableManager::Instance();
    clip = variables->GetClipformSaveSlot(slot);
    Log::Info(" {} GetClipformSaveSlot {}", slot, clip);
    if (clip.empty()) {
      clip = variables->GetClipname();
      Log::Info(" {} GetClipname {}", slot, clip);
    }
  }
  auto center = PersistentDataCenter::Instance();
  auto gameplay = center ? center->GameplayData() : nullptr;
  if (gameplay) {
    // Just checkpoint clips join the character timeline here; other clips are added by
    // ChangeTimeline when they play. The slot is recorded in either case.
    if (Contains(clip, "Checkpoint")) gameplay->UpdateCharacterTimeline(clip);
    gameplay->UpdateTimelineSaveSlot(slot);
  }
  Log::Info("OnSaveSlotChanged {} , Clip {} ", slot, clip);
}

namespace {

// The previous clip and its slot, with both lists cut back to them; nothing without the record.
std::optional<SaveSlotMappingData> RewindToPreviousClip(std::string_view why) {
  auto center = PersistentDataCenter::Instance();
  auto gameplay = center ? center->GameplayData() : nullptr;
  if (!gameplay) {
    Log::Error("{}: there is no gameplay record to rewind", why);
    return std::nullopt;
  }
  // Both values are read before either list is cut, so neither read sees a shortened list.
  SaveSlotMappingData previous{gameplay->GetPreviousTimeline(), gameplay->GetPreviousTimelineSaveSlot()};
  gameplay->RemoveCharacterTimeline(previous.ClipName);
  gameplay->RemoveTimelineSaveSlot(previous.SaveSlot);
  return previous;
}

}  // namespace

void PlayableManager::OnPlayAgain() {
  auto previous = RewindToPreviousClip("OnPlayAgain");
  // The receivers load by the slot; the clip field carries a placeholder, as they expect.
  if (previous) GamePlayEvents::OnLoadGameSlot().OnNext(SaveSlotMappingData{"aaa", previous->SaveSlot});
}

// Loads through the save system directly, where OnPlayAgain leaves the load to the receivers of
// its signal.
void PlayableManager::OnPlayAgainWithMainMenu() {
  auto previous = RewindToPreviousClip("OnPlayAgainWithMainMenu");
  if (!previous) return;
  auto save = GameSave::Instance();
  // Must come before Load, which takes no slot and goes by the index set here.
  save->SetSlotIndex(previous->SaveSlot);
  save->Load();
}

void PlayableManager::OnGameStart() {
  auto pools = Runtime::Current().Scenes().FindFirst<ObjectPoolManager>();
  Log::Info("PlayableManager OnGameStart {}", pools ? pools->Owner().Name() : std::string("null"));
  if (!pools) return;
  auto object = pools->Get(std::string(CanvasKeys::UI_VIDEOPLAYER), RootName::UI);
  VideoPlayerOverlay* overlay = nullptr;
  if (object) {
    // Casts the components one by one and stops at the first that is a video player overlay; the
    // pointer stays null when there is none.
    for (auto& component : object->GetComponents<Component>())
      if ((overlay = dynamic_cast<VideoPlayerOverlay*>(component.get()))) break;
  }
  if (!overlay) {
    Log::Error("PlayableManager OnGameStart: no video player overlay in the pool '{}'", CanvasKeys::UI_VIDEOPLAYER);
    return;
  }
  // The overlay gets its manager before it may be hidden, so it is set up in both cases.
  overlay->SetupPlayableManager(*this);
  Log::Info("Add _uiVideoplayer {}", object->Name());
  const bool proceed = DialogueVariableManager::Instance()->IsContinueScene();
  if (!proceed) {
    Log::Info("Hide Continue Scene{}", proceed);
    overlay->Hide(1.0f);
  }
}

// Order matters here. The lock signal and the restored URLs come before the lookup, so they happen
// even when the clip is not found; the running clip is stopped after the lookup and so plays on in
// that case.
void PlayableManager::ChangeTimeline(const std::string& clipName) {
  try {
    GamePlayEvents::OnHideLock().OnNext(false);
    RestoreURL();
    Log::Info("timelinePath {}", clipName);
    auto asset = FindPlayableAsset(clipName);
    if (!asset) {
      Log::Error("ChangeTimeline failed: playable asset not found for {}", clipName);
      return;
    }
    // Streamer mode can put another asset in place of this one. The steps on the director use the
    // result, while records and signals keep the clip name that was asked for.
    asset = StreamerModeManager::TimelineForClip(clipName, asset, StreamerModeOn(), StreamerSwap());
    auto center = PersistentDataCenter::Instance();
    if (!asset->Name().empty()) {
      auto permanent = center ? center->VideoPermanantWatchedData() : nullptr;
      bool watched = permanent && permanent->HasWatchedVideo(clipName);
      Log::Info("{} has watched : {}", clipName, watched);
      // A clip with "CHAT" in its name counts as watched whatever the record says, and its lock is
      // hidden.
      if (Contains(clipName, "CHAT")) {
        GamePlayEvents::OnHideLock().OnNext(true);
        watched = true;
      }
      GamePlayEvents::OnLockedVideoPlayer().OnNext(watched);
    }
    if (auto gameplay = center ? center->GameplayData() : nullptr) gameplay->UpdateCharacterTimeline(clipName);
    if (auto watchList = center ? center->VideoWatchedData() : nullptr) watchList->AddTimelineToWatchList(clipName);
    _currentPlayableName = asset->Name();

    // Stop also takes the asset off the director and cancels the old start and chat music, so it
    // must come before the new asset is set.
    Stop();
    if (auto* director = Director()) director->SetAsset(asset);
    // The mute flags are settled before StartBinding sets the director playing, which is what
    // brings up the video players.
    HandleMutePlayableAsset(asset);
    StartBinding();
    GamePlayEvents::OnTimelineChanged().OnNext(clipName);

    if (GameManager::Instance()->CurrentScene == SceneEnum::GamePlay && Contains(asset->Name(), "CHAT")) {
      // Made after Stop, which would otherwise cancel this clip's own music at once.
      _chatMusicCts.emplace();
      PlayChatMusicLater(_chatMusicCts->Token()).Forget();
    }
  } catch (const std::exception& e) {
    Log::Error("ChangeTimeline failed for {}: {}", clipName, e.what());
  }
}

// Ends with the clip that asked for it: a stop, the next change or a disable cancel the wait,
// so a skipped or short chat never starts its music over what follows.
Task<void> PlayableManager::PlayChatMusicLater(CancellationToken token) {
  try {
    co_await Delay(CHAT_MUSIC_DELAY_SECONDS, token);
  } catch (const OperationCanceledException&) {
    co_return;
  }
  // Catches a cancel that arrives after the delay has ended but before this code goes on.
  if (token.IsCancellationRequested()) co_return;
  // The wait is over, so the source is dropped and a later stop finds nothing to cancel. The token
  // is a copy and does not depend on it.
  _chatMusicCts.reset();
  SoundManager::PlayMusic(EnumHelper::GetDescription(MusicEnum::ChatBGM), {}, 0);
}

void PlayableManager::CancelChatMusic() {
  if (!_chatMusicCts) return;
  // Moved out before the cancel, so code that the cancel wakes already sees the member empty.
  auto source = std::move(*_chatMusicCts);
  _chatMusicCts.reset();
  source.Cancel();
}

void PlayableManager::StartBinding() {
  Log::Info("startBinding");
  auto* director = Director();
  if (!director) {
    Log::Error("StartBinding failed: director is null");
    return;
  }
  const auto asset = director->Asset();
  if (!asset) {
    Log::Error("StartBinding failed: playableAsset is null");
    return;
  }
  // Binds tracks to scene objects by exact name. When a key is listed twice, the first entry is
  // used.
  for (const auto& track : asset->Tracks()) {
    for (const auto& [key, object] : _bindingAssets)
      if (key == track.Name) {
        director->SetBinding(track.Name, object);
        break;
      }
  }
  SetAudioSourceToPlayableAsset(*asset);
  // Runs after the name match above, so for an audio track the source chosen here is the last
  // binding made.
  BindAudioTracksForTimeline(*asset);
  director->SetAudioClipLookup([](const std::string& name) { return SoundManager::FindClip(name); });
  // Back to the start before playing, as a new clip must not begin at the time of the last one.
  director->SetTime(0);
  PlaySyncedAsync();
}

// The first entry with the key decides: if its object is no longer alive the answer is null, and
// later entries are not tried.
Ref<AudioSource> PlayableManager::BindingAudioSource(std::string_view key) const {
  for (const auto& [name, object] : _bindingAssets)
    if (name == key) return Alive(object) ? object->GetComponent<AudioSource>() : nullptr;
  return nullptr;
}

// For callers without a manager at hand; asks the first one found in the scenes and gives null
// when there is none.
Ref<AudioSource> PlayableManager::FindVideoAudioSource() {
  auto manager = Runtime::Current().Scenes().FindFirst<PlayableManager>();
  return manager ? manager->BindingAudioSource(AUDIO_SOURCE_KEY) : nullptr;
}

void PlayableManager::SetAudioSourceToPlayableAsset(const TimelineAsset& asset) {
  auto source = BindingAudioSource(AUDIO_SOURCE_KEY);
  if (!source) return;
  // The clips get the object that owns the source, so their videos play their sound through it.
  ForEachVideoClip(asset, [&](VideoPlayableAsset& clip) { clip.audioSource.Default = source->OwnerRef(); });
  // Master × video, as both are held at double and half strength.
  auto sound = SoundManager::Instance();
  // The factors 2 and 0.5 cancel out: volumes of 0.4 and 0.5 give 0.8 × 0.25 = 0.2.
  source->SetVolume((2.0f * sound->MasterVolume()) * (0.5f * sound->VideoVolume()));
}

// Chooses between the video's own sound and the separate audio tracks, so that a clip is neither
// silent nor heard twice. It must run before the clip starts.
void PlayableManager::HandleMutePlayableAsset(const std::shared_ptr<TimelineAsset>& asset) {
  if (!asset) return;
  const std::string& name = asset->Name();
  if (Contains(name, "CHAT")) {
    // A chat clip never plays its video's sound.
    MuteVideoTracksInAsset(*asset);
    return;
  }
  bool audioClips = false;
  bool videoMuted = false;
  for (const auto& track : asset->Tracks()) {
    if (IsAudioTrack(track) && !track.Clips.empty()) {
      audioClips = true;
      Log::Info("🎵 Found AudioTrack with clips: '{}'", track.Name);
    } else if (track.Kind == VideoPlayableAsset::Kind) {
      for (const auto& clip : track.Clips)
        if (auto video = std::dynamic_pointer_cast<VideoPlayableAsset>(clip.Asset)) {
          // The last video clip read sets the flag; the two mute helpers change the clips of an
          // asset together.
          videoMuted = video->mute;
          Log::Info("🎬 VideoTrack mute status: {}", videoMuted);
        }
    }
  }
  // The usual case when a clip plays again: the flags set on its first run stay on the cached
  // asset, so there is nothing left to change.
  if (videoMuted && audioClips) {
    Log::Info("🔊 Using Audio Tracks mode (BGM, VO, SFX) for '{}'", name);
  } else if (audioClips) {
    // The video gives up its sound just when voice, music and effects are all there. With voice
    // and music alone it stays unmuted, so the effects in it are not lost.
    if (CheckHasAllAudioTracks(*asset)) {
      Log::Info("🔊 All 3 Audio Tracks found with clips. Muting Video Track for '{}'", name);
      MuteVideoTracksInAsset(*asset);
    } else {
      Log::Info("🔊 Not all Audio Tracks have clips. Using Video Track audio for '{}'", name);
    }
  } else if (videoMuted) {
    // Nothing would be heard with the video muted and no audio clips, so its sound is turned back
    // on.
    Log::Warning("⚠️ Video muted but no Audio Track clips for '{}'. Unmuting Video.", name);
    UnmuteVideoTracksInAsset(*asset);
  } else {
    Log::Info("🔊 Using Video Track audio for '{}'", name);
  }
}

// A track without clips does not count. Each track counts for one kind, the first its name
// matches, so one track cannot stand for two.
bool PlayableManager::CheckHasAllAudioTracks(const TimelineAsset& asset) {
  bool voiceOver = false, music = false, effects = false;
  for (const auto& track : asset.Tracks()) {
    if (!IsAudioTrack(track) || track.Clips.empty()) continue;
    if (Contains(track.Name, VO_TRACK_NAME)) {
      voiceOver = true;
    } else if (Contains(track.Name, BGM_TRACK_NAME)) {
      music = true;
    } else if (Contains(track.Name, SFX_TRACK_NAME)) {
      effects = true;
    }
  }
  return voiceOver && music && effects;
}

// The asset is const but its clips are reached through shared pointers, so the flag is changed on
// the cached asset and lasts beyond this run.
void PlayableManager::MuteVideoTracksInAsset(const TimelineAsset& asset) {
  ForEachVideoClip(asset, [](VideoPlayableAsset& clip) { clip.mute = true; });
}

void PlayableManager::UnmuteVideoTracksInAsset(const TimelineAsset& asset) {
  ForEachVideoClip(asset, [](VideoPlayableAsset& clip) { clip.mute = false; });
}

void PlayableManager::BindAudioTracksForTimeline(const TimelineAsset& asset) {
  for (const auto& track : asset.Tracks())
    if (IsAudioTrack(track)) BindAudioTrackToSource(track);
}

void PlayableManager::BindAudioTrackToSource(const TimelineTrack& track) {
  auto sound = SoundManager::Instance();
  // Starts as the effects source, which is the fallback for a name that matches none of the three
  // kinds.
  std::string_view key = SFX_AUDIO_SOURCE_KEY;
  AudioMixerGroup* group = nullptr;
  bool known = true;
  if (Contains(track.Name, BGM_TRACK_NAME)) {
    key = BGM_AUDIO_SOURCE_KEY;
    group = sound->MusicMixerGroup();
  } else if (Contains(track.Name, VO_TRACK_NAME)) {
    key = VO_AUDIO_SOURCE_KEY;
    group = sound->VoiceOverMixerGroup();
  } else if (Contains(track.Name, SFX_TRACK_NAME)) {
    group = sound->SFXMixerGroup();
  } else {
    known = false;
    Log::Warning("Unknown track name '{}', using SFX AudioSource as fallback", track.Name);
  }
  auto source = BindingAudioSource(key);
  // Falls back to the video's source when the track's own is not bound, so the track is still
  // heard.
  if (!source) source = BindingAudioSource(AUDIO_SOURCE_KEY);
  auto* director = Director();
  if (!source || !director) {
    Log::Warning("No AudioSource found to bind AudioTrack '{}'", track.Name);
    return;
  }
  // An unknown track leaves the source's mixer group as it is.
  if (known && group) source->SetOutputGroup(group);
  director->SetBinding(track.Name, Ref<Component>(source));
  Log::Info("✓ Bound AudioTrack '{}' to {}", track.Name, key);
}

void PlayableManager::HandleVideoPlayerCreated(VideoPlayer* player) {
  if (!player) return;
  // The list is what WaitForVideoPlayersAsync polls; adding the first player ends that wait.
  _activeVideoPlayers.push_back(std::static_pointer_cast<VideoPlayer>(player->shared_from_this()));
}

void PlayableManager::CancelCurrentSync() {
  if (!_syncCts) return;
  // Forgotten before the cancel runs, so a start cancelled from inside its own wait sees none.
  auto source = std::move(*_syncCts);
  _syncCts.reset();
  source.Cancel();
}

void PlayableManager::PlaySyncedAsync() {
  auto* director = Director();
  if (!director) {
    Log::Error("PlaySyncedAsync failed: director is null");
    return;
  }
  if (!director->Asset()) {
    Log::Error("PlaySyncedAsync failed: playableAsset is null");
    return;
  }
  // One start at a time: the earlier one must end before its source is replaced, or both would
  // pause and resume the same director.
  CancelCurrentSync();
  director->SetUpdateMode(DirectorUpdateMode::DspClock);
  _syncCts.emplace();
  RunSynced(_syncCts->Token()).Forget();
}

Task<void> PlayableManager::RunSynced(CancellationToken token) {
  try {
    co_await WaitAndPlayProcess(token);
  } catch (const OperationCanceledException&) {
    // The component may be gone: nothing of it is touched here.
    Log::Info("PlaySynced was canceled.");
    co_return;
  } catch (const std::exception& e) {
    Log::Error("Error in PlaySynced: {}", e.what());
    co_return;
  }
  // After a cancel the member may already hold the source of a newer start, so it is cleared just
  // when this run was not cancelled.
  if (!token.IsCancellationRequested()) _syncCts.reset();
}

Task<void> PlayableManager::WaitAndPlayProcess(CancellationToken token) {
  _isPaused = false;
  // Emptied before Play, because playing brings up the players and their signal fills the list;
  // clearing later would lose them.
  _activeVideoPlayers.clear();
  Director()->Play();

  const bool found = co_await WaitForVideoPlayersAsync(token);
  // Fetched again, as the director may have gone during the wait.
  auto* director = Director();
  if (!director) throw std::runtime_error("the director is gone");
  // Holds the clock while the videos prepare, so the timeline does not run ahead of them.
  director->Pause();

  if (found) {
    Log::Info("[Sync] Preparing {} video player(s)", _activeVideoPlayers.size());
    // A copy, because a player created during the waits below is added to the list and would upset
    // a loop over it.
    const auto players = _activeVideoPlayers;
    for (const auto& weak : players) {
      auto player = weak.lock();
      if (!Alive(player)) continue;
      const std::string name = player->Owner().Name();
      // Players are prepared one after another. One that fails does not stop the rest, nor the
      // clip.
      if (!co_await PrepareVideoPlayerAsync(player, token))
        Log::Warning("[Sync] Video player '{}' was not prepared (time-out or failure); going on", name);
    }
    // One frame and a short delay come between the last prepared player and the resume; a cancel
    // during either ends the start.
    co_await NextFrame(token);
    co_await Delay(RESUME_DELAY_SECONDS, token);
    // Checked again after the waits, so a pause made meanwhile is not undone.
    if (!_isPaused && !token.IsCancellationRequested()) {
      Log::Info("[Sync] Resume timeline after prepare.");
      if (auto* d = Director()) d->Resume();
    }
  } else {
    Log::Warning("[Sync] No video player appeared within {} s; the timeline resumes anyway",
                 VIDEO_PLAYER_DISCOVERY_TIMEOUT);
    if (!_isPaused && !token.IsCancellationRequested()) director->Resume();
  }
}

Task<bool> PlayableManager::WaitForVideoPlayersAsync(CancellationToken token) {
  const double started = Now();
  for (;;) {
    // Looked at before the time-out, so a player that appears on the last frame still counts.
    if (!_activeVideoPlayers.empty()) {
      Log::Info("[Sync] Caught {} video player(s)", _activeVideoPlayers.size());
      co_return true;
    }
    token.ThrowIfCancellationRequested();
    if (Now() - started >= VIDEO_PLAYER_DISCOVERY_TIMEOUT) co_return false;
    co_await NextFrame(token);
  }
}

Task<bool> PlayableManager::PrepareVideoPlayerAsync(Ref<VideoPlayer> player, CancellationToken token) {
  if (!Alive(player)) co_return false;
  if (player->IsPrepared()) co_return true;
  // Shared with the error handler, so the flag stays valid for as long as either side holds it.
  auto failed = std::make_shared<bool>(false);
  const std::string name = player->Owner().Name();
  // Removed with the list on every way out: result, time-out, failure or cancellation.
  DisposableList hooks;
  player->PrepareCompleted().Subscribe([name](VideoPlayer*) { Log::Info("[Sync] Prepare completed: {}", name); })
      .AddTo(hooks);
  player->ErrorReceived()
      .Subscribe([failed, name](const VideoPlayerError& e) {
        *failed = true;
        Log::Error("[Sync] Video player '{}' failed: {}", name, e.Message);
      })
      .AddTo(hooks);

  // Called after the handlers are in place, so a failure reported during the call itself is not
  // missed.
  player->Prepare();
  const double started = Now();
  for (;;) {
    // Success is tested first: a player that is ready counts as prepared even when the time has
    // just run out.
    if (Alive(player) && player->IsPrepared()) co_return true;
    token.ThrowIfCancellationRequested();
    if (*failed || !Alive(player)) co_return false;
    if (Now() - started >= VIDEO_PREPARE_TIMEOUT) co_return false;
    co_await NextFrame(token);
  }
}

void PlayableManager::Play() {
  auto* director = Director();
  // Resumes in place once the clip has moved on from its beginning. Paused at 0, it goes through a
  // full start below, which clears the flag.
  if (_isPaused && director && director->Time() > 0) {
    _isPaused = false;
    director->Resume();
    return;
  }
  // A start under way or a clip playing is already what Play asks for; a second start would
  // forget the players the first one caught and resume without preparing them.
  if (!_isPaused && (IsStarting() || (director && director->State() == PlayState::Playing))) return;
  PlaySyncedAsync();
}

void PlayableManager::Pause() {
  // Set before the cancel, so a start that is still running sees the pause and does not resume.
  _isPaused = true;
  CancelCurrentSync();
  if (auto* director = Director()) director->Pause();
}

void PlayableManager::Stop() {
  Log::Info("playable stopped");
  CancelCurrentSync();
  CancelChatMusic();
  _activeVideoPlayers.clear();
  if (auto* director = Director()) {
    director->Stop();
    // Without an asset a later Play starts nothing and logs an error until ChangeTimeline sets a
    // new one.
    director->SetAsset(nullptr);
  }
}

// Goes to a point the given seconds before the dialogue: a dialogue at 95 s and 5 give 90 s. The
// timeline is left paused there.
void PlayableManager::Skip(float seconds) {
  Log::Info("Skip");
  SetTimelineTime(GetDialogueTimeTrack() - double(seconds));
}

// The last dialogue clip in track order wins: clips starting at 20 and then 80 give 80. Without
// one the result is 0.
double PlayableManager::GetDialogueTimeTrack() const {
  double start = 0;
  if (auto* director = Director(); director && director->Asset()) {
    for (const auto& track : director->Asset()->Tracks()) {
      if (track.Kind != DialogControlKind) continue;
      for (const auto& clip : track.Clips)
        if (clip.Asset) start = clip.Start;
    }
  }
  Log::Info("timestart {} ", start);
  return start;
}

void PlayableManager::SetTimelineTime(double seconds) {
  auto* director = Director();
  if (!director) return;
  // Paused first, so a start under way cannot resume the timeline while the time is moved.
  Pause();
  director->SetUpdateMode(DirectorUpdateMode::DspClock);
  director->SetTime(seconds);
  // Applies the new time to the tracks, since a paused director does not move on by itself. A
  // later Play resumes from here if the time is above 0.
  director->Evaluate();
  Log::Info("UpdateTimemode DspClock");
}

// Moves by the given seconds, back when negative, between 0 and the dialogue start. With the
// dialogue at 80, going from 70 by 20 stops at 80, and from 5 by -10 stops at 0.
void PlayableManager::FastForward(float seconds) {
  auto* director = Director();
  if (!director) return;
  double t = director->Time() + double(seconds);
  const double dialogue = GetDialogueTimeTrack();
  if (dialogue < t) {
    t = dialogue;
  } else if (t < 0) {
    t = 0;
  }
  SetTimelineTime(t);
}

float PlayableManager::GetTrackDuration() const {
  double duration = 0;
  if (auto* director = Director(); director && director->Asset()) {
    for (const auto& track : director->Asset()->Tracks()) {
      if (track.Kind != VideoPlayableAsset::Kind) continue;
      duration = 0;
      // The furthest clip end is kept, not the sum of lengths: ends at 30 and 42 give 42.
      for (const auto& clip : track.Clips) duration = std::max(duration, clip.End());
    }
  }
  Log::Info("GetTrackDuration {}", duration);
  return float(duration);
}

}  // namespace Halfday
