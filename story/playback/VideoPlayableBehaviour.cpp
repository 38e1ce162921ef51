/*
 * Keeps one video player in step with the timeline through a clip's life. PrepareVideo loads it
 * ahead and leaves it paused on its first frame, OnPlay sets the starting time and speed, and
 * ProcessFrame then sets opacity and time on each call and decides what happens at the end.
 * OnPause either freezes or stops the player, and Teardown destroys its object. The player can
 * disappear independently, so methods fetch it through Player() and do nothing when it is gone.
 */
#include "story/playback/VideoPlayableBehaviour.h"

#include "engine/timeline/TimelineDirector.h"

#include <algorithm>

namespace Halfday {

using namespace Engine;

// Copies the settings, so later changes to the asset don't reach a behaviour that is already
// built.
VideoPlayableBehaviour::VideoPlayableBehaviour(Ref<VideoPlayer> player, const VideoPlayableAsset& asset)
    : videoPlayer(std::move(player)),
      preloadTime(asset.preloadTime),
      clipInTime(asset.clipInTime),
      startTime(asset.startTime),
      loopAtEnd(asset.loopAtEnd),
      loopTargetSpace(asset.loopTargetSpace),
      loopTargetTime(asset.loopTargetTime),
      holdOnLastFrame(asset.holdOnLastFrame),
      endHoldEpsilonSeconds(asset.endHoldEpsilonSeconds) {}

VideoPlayableBehaviour::~VideoPlayableBehaviour() { Teardown(); }

VideoPlayer* VideoPlayableBehaviour::Player() const { return Alive(videoPlayer) ? videoPlayer.get() : nullptr; }

void VideoPlayableBehaviour::PrepareVideo() {
  auto* player = Player();
  // The scheduler calls this on each frame of the preload window; these tests let only the first
  // call start the work.
  if (!player || player->IsPrepared() || player->IsPreparing() || preparing) return;
  preparing = true;
  player->playOnAwake = false;
  player->waitForFirstFrame = true;
  player->skipOnDrop = true;
  player->SetTime(clipInTime);
  _prepareHook.Dispose();
  // Subscribed before Prepare() so that a completion raised during that call is still caught.
  _prepareHook = player->PrepareCompleted().Subscribe([this](VideoPlayer* p) { OnPrepareCompleted(p); });
  player->Prepare();
}

void VideoPlayableBehaviour::OnPrepareCompleted(VideoPlayer* player) {
  // The hook serves one completion only; the next PrepareVideo subscribes anew.
  _prepareHook.Dispose();
  preparing = false;
  isPrepared = true;
  if (!player) return;
  player->SetTimeReference(VideoTimeReference::External);
  player->SetExternalReferenceTime(clipInTime);
  // Shows the first frame and waits for the clip's start.
  player->Play();
  player->Pause();
}

// Tries the player's length, then frames over rate (150 frames at 30 per second give 5 seconds),
// then the clip asset, and last the timeline's duration. A player that isn't prepared may not know
// the first two.
double VideoPlayableBehaviour::GetClipLengthFallback(double duration) const {
  auto* player = Player();
  if (!player) return duration;
  if (player->Length() > 0) return player->Length();
  if (player->FrameRate() > 0 && player->FrameCount() != 0) return double(player->FrameCount()) / player->FrameRate();
  if (const auto& clip = player->Clip(); clip && clip->Length > 0) return clip->Length;
  return duration;
}

// Goes by frame count before anything else and doesn't ask for the player's own length. Callers
// must have checked that the player is alive.
double VideoPlayableBehaviour::VideoLength(double duration) const {
  auto* player = Player();
  if (player->FrameCount() != 0 && player->FrameRate() > 0) return double(player->FrameCount()) / player->FrameRate();
  if (const auto& clip = player->Clip(); clip && clip->Length > 0) return clip->Length;
  return duration;
}

void VideoPlayableBehaviour::OnPlay(const ClipFrame& frame) {
  auto* player = Player();
  if (!player) return;
  player->SetTimeReference(VideoTimeReference::External);
  const double t = frame.LocalTime - clipInTime;
  const double length = GetClipLengthFallback(frame.Duration);
  // Never past half a frame before the end, where there is no frame to show.
  const double latest = std::max(0.0, length - 0.5 / std::max(1.0, player->FrameRate()));
  player->SetExternalReferenceTime(std::min(clipInTime + t, latest));
  player->SetPlaybackSpeed(std::clamp(frame.Info.EffectiveSpeed, 0.1, 10.0));
  preparing = false;
}

void VideoPlayableBehaviour::ProcessFrame(const ClipFrame& frame) {
  auto* player = Player();
  if (!player) return;
  // Clips fade with their blend weights; a clip prepared ahead stays invisible until here.
  player->SetTargetCameraAlpha(frame.Info.EffectiveWeight);

  const double duration = frame.Duration;
  const double length = VideoLength(duration);
  const double t = frame.LocalTime - clipInTime;
  const double last = std::max(0.0, length - endHoldEpsilonSeconds);
  const double vt = t + clipInTime;
  // The end is whichever comes first, the video's or the clip's. With a clip-in of 2, a duration
  // of 5, a 10 second video and an epsilon of 0.001, the clip ends at local time 6.999, well
  // before the video's 9.999. A looping player has no end here.
  const bool atEnd = !player->IsLooping() && (vt >= last || t >= duration - endHoldEpsilonSeconds);

  if (atEnd && loopAtEnd) {
    // Despite its name the flag lasts until a frame that is not at the end, so the director is
    // sent back once for each arrival there.
    if (hasJumpedThisFrame) return;
    hasJumpedThisFrame = true;
    double target = loopTargetTime;
    // With a target of 3, a clip-in of 2 and a start of 10, ClipTime seeks the director to 11,
    // while PlayableTime seeks it to 13.
    if (loopTargetSpace == LoopTargetSpace::ClipTime) target -= clipInTime;
    target = std::min(std::max(0.0, target), duration - endHoldEpsilonSeconds);
    frame.Director.SetSpeed(std::max(1.0, frame.Info.EffectiveSpeed));
    frame.Director.SetTime(target + startTime);
    frame.Director.Play();
    return;
  }
  if (atEnd && holdOnLastFrame) {
    player->Pause();
    return;
  }
  if (!atEnd) hasJumpedThisFrame = false;

  if (frame.Info.Type == FrameType::Playback) {
    // In normal playback the player runs by itself and is only given the time to follow; other
    // frame types seek it directly and keep it paused.
    player->SetTimeReference(VideoTimeReference::External);
    if (!player->IsPlaying() || player->IsPaused()) player->Play();
    player->SetExternalReferenceTime(std::min(vt, last));
  } else {
    player->SetTimeReference(VideoTimeReference::Internal);
    player->SetTime(std::min(vt, last));
    if (!player->IsPaused()) player->Pause();
    SyncVideoToPlayable(frame);
  }
}

void VideoPlayableBehaviour::SyncVideoToPlayable(const ClipFrame& frame) {
  auto* player = Player();
  if (!player) return;
  // The length the decoder reports wins over the timeline's duration, so a seek past the end
  // lands on the last frame rather than beyond it.
  const double length = VideoLength(frame.Duration);
  const double last = std::max(0.0, length - endHoldEpsilonSeconds);
  double time = frame.LocalTime;
  if (!player->IsLooping()) time = std::min(time, last);
  // Seeks only when the time differs, sparing the decoder a repeated seek to the same place.
  if (player->Time() != time) player->SetTime(time);
}

void VideoPlayableBehaviour::OnPause(const ClipFrame& frame) {
  auto* player = Player();
  if (!player) return;
  preparing = false;
  // A clip that still has weight stays visible, so it freezes on its picture. At zero weight it is
  // stopped and hidden, and the hook is dropped so that a late completion can't start it again.
  if (frame.Info.EffectiveWeight > 0) {
    player->Pause();
  } else {
    _prepareHook.Dispose();
    player->Stop();
    player->SetTargetCameraAlpha(0);
  }
}

void VideoPlayableBehaviour::OnDestroy() { Teardown(); }

// Runs from both OnDestroy and the destructor; the second call finds no player and returns. The
// hook goes first because its callback holds a raw `this`.
void VideoPlayableBehaviour::Teardown() {
  _prepareHook.Dispose();
  if (!videoPlayer) return;
  if (auto* player = Player()) {
    player->Stop();
    GameObject::Destroy(videoPlayer->OwnerRef());
  }
  videoPlayer.reset();
}

}  // namespace Halfday
