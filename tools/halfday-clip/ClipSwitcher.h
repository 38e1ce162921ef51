#pragma once
// Plays story timelines one after another on a director with a PlayableManager, each until
// `Hold` seconds of it have played, and measures each switch: from the change being asked for
// to the first frame of the next clip's video shown on the camera (a frame presented by one of
// its players while that player draws with alpha above 0). Times are the runtime's clock, so
// on the virtual clock they count frames, not work.
#include "engine/kernel/Runtime.h"
#include "engine/timeline/TimelineAsset.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/video/VideoCamera.h"
#include "engine/video/VideoPlayer.h"
#include "story/playback/PlayableManager.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Tools {

class ClipSwitcher {
 public:
  // A clip that shows no frame within this much clip time fails the run.
  static constexpr double PresentTimeout = 10.0;

  ClipSwitcher(Engine::Runtime& runtime, Engine::VideoCamera& camera,
               std::vector<std::shared_ptr<Engine::TimelineAsset>> timelines, double hold, std::ostream& out);
  ~ClipSwitcher();
  ClipSwitcher(const ClipSwitcher&) = delete;
  ClipSwitcher& operator=(const ClipSwitcher&) = delete;

  // Starts the first timeline.
  void Start();
  // Once a frame, after the camera has drawn.
  void AfterRender();
  // Decoders still preparing or without the next frame queued (for runs on the virtual clock,
  // which wait for them with frames of no time).
  bool DecodersBehind(double ahead) const;

  bool Finished() const { return _finished; }
  bool Failed() const { return _failed; }
  const std::vector<double>& Latencies() const { return _latencies; }

 private:
  void Change(std::size_t index);
  bool NewClipShown() const;

  Engine::Runtime& _runtime;
  Engine::VideoCamera& _camera;
  std::vector<std::shared_ptr<Engine::TimelineAsset>> _timelines;
  const double _hold;
  std::ostream& _out;
  Engine::Ref<Engine::TimelineDirector> _director;
  Engine::Ref<Halfday::PlayableManager> _manager;
  Engine::Disposable _created;
  Engine::DisposableList _frameHooks;
  std::vector<std::weak_ptr<Engine::VideoPlayer>> _players;  // made for the clip in play
  std::vector<Engine::VideoPlayer*> _presented;
  std::size_t _index = 0;
  double _requestedAt = 0;
  std::optional<double> _shownAt;
  bool _finished = false;
  bool _failed = false;
  std::vector<double> _latencies;
};

}  // namespace Tools
