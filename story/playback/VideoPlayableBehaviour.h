#pragma once
// One video clip in a built graph: prepares its player when the mixer says so, follows the
// director's time while playing, and at the clip's end holds the last frame, jumps back to the
// loop target or runs on. The player's object lives as long as the behaviour.
#include "engine/reactive/Disposable.h"
#include "engine/timeline/Playable.h"
#include "engine/video/VideoPlayer.h"
#include "story/playback/VideoPlayableAsset.h"

namespace Halfday {

class VideoPlayableBehaviour final : public Engine::ClipBehaviour {
 public:
  VideoPlayableBehaviour(Engine::Ref<Engine::VideoPlayer> player, const VideoPlayableAsset& asset);
  ~VideoPlayableBehaviour() override;

  Engine::Ref<Engine::VideoPlayer> videoPlayer;
  double preloadTime, clipInTime, startTime;
  bool loopAtEnd;
  LoopTargetSpace loopTargetSpace;
  double loopTargetTime;
  bool holdOnLastFrame;
  double endHoldEpsilonSeconds;
  bool preparing = false;
  bool isPrepared = false;
  bool hasJumpedThisFrame = false;

  void PrepareVideo();
  void OnPrepareCompleted(Engine::VideoPlayer* player);
  void SyncVideoToPlayable(const Engine::ClipFrame& frame);
  double GetClipLengthFallback(double duration) const;

  void OnPlay(const Engine::ClipFrame& frame) override;
  void ProcessFrame(const Engine::ClipFrame& frame) override;
  void OnPause(const Engine::ClipFrame& frame) override;
  void OnDestroy() override;

 private:
  Engine::VideoPlayer* Player() const;
  double VideoLength(double duration) const;
  double ClipLength() const;
  void Teardown();

  Engine::Disposable _prepareHook;
};

}  // namespace Halfday
