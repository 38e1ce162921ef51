#include "story/playback/PlayableManager.h"

#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "story/playback/VideoPlayableAsset.h"

namespace Halfday {

using namespace Engine;

namespace {

double Now() { return Runtime::Current().RealtimeSinceStartup(); }

}  // namespace

TimelineDirector* PlayableManager::Director() const {
  auto director = _director.lock();
  return Alive(director) ? director.get() : nullptr;
}

VideoUrlSwap& PlayableManager::StreamerSwap() {
  static VideoUrlSwap swap;
  return swap;
}

void PlayableManager::OnEnable() {
  RestoreURL();
  _playerCreated.Dispose();
  _playerCreated = VideoPlayableAsset::OnVideoPlayerCreated().Subscribe(
      [this](VideoPlayer* player) { HandleVideoPlayerCreated(player); });
}

void PlayableManager::OnDisable() {
  RestoreURL();
  _playerCreated.Dispose();
  CancelCurrentSync();
}

void PlayableManager::OnDestroy() {
  _playerCreated.Dispose();
  CancelCurrentSync();
}

void PlayableManager::HandleVideoPlayerCreated(VideoPlayer* player) {
  if (!player) return;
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
  if (!token.IsCancellationRequested()) _syncCts.reset();
}

Task<void> PlayableManager::WaitAndPlayProcess(CancellationToken token) {
  _isPaused = false;
  _activeVideoPlayers.clear();
  Director()->Play();

  const bool found = co_await WaitForVideoPlayersAsync(token);
  auto* director = Director();
  if (!director) throw std::runtime_error("the director is gone");
  director->Pause();

  if (found) {
    Log::Info("[Sync] Preparing {} video player(s)", _activeVideoPlayers.size());
    const auto players = _activeVideoPlayers;
    for (const auto& weak : players) {
      auto player = weak.lock();
      if (!Alive(player)) continue;
      const std::string name = player->Owner().Name();
      if (!co_await PrepareVideoPlayerAsync(player, token))
        Log::Warning("[Sync] Video player '{}' was not prepared (time-out or failure); going on", name);
    }
    co_await NextFrame(token);
    co_await Delay(RESUME_DELAY_SECONDS, token);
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

  player->Prepare();
  const double started = Now();
  for (;;) {
    if (Alive(player) && player->IsPrepared()) co_return true;
    token.ThrowIfCancellationRequested();
    if (*failed || !Alive(player)) co_return false;
    if (Now() - started >= VIDEO_PREPARE_TIMEOUT) co_return false;
    co_await NextFrame(token);
  }
}

void PlayableManager::Play() {
  auto* director = Director();
  if (_isPaused && director && director->Time() > 0) {
    _isPaused = false;
    director->Resume();
    return;
  }
  PlaySyncedAsync();
}

void PlayableManager::Pause() {
  _isPaused = true;
  CancelCurrentSync();
  if (auto* director = Director()) director->Pause();
}

void PlayableManager::Stop() {
  Log::Info("playable stopped");
  CancelCurrentSync();
  _activeVideoPlayers.clear();
  if (auto* director = Director()) {
    director->Stop();
    director->SetAsset(nullptr);
  }
}

void PlayableManager::Skip(float seconds) {
  Log::Info("Skip");
  SetTimelineTime(GetDialogueTimeTrack() - double(seconds));
}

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
  Pause();
  director->SetUpdateMode(DirectorUpdateMode::DspClock);
  director->SetTime(seconds);
  director->Evaluate();
  Log::Info("UpdateTimemode DspClock");
}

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
      for (const auto& clip : track.Clips) duration = std::max(duration, clip.End());
    }
  }
  Log::Info("GetTrackDuration {}", duration);
  return float(duration);
}

}  // namespace Halfday
