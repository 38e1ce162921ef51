/*
 * Plays a list of timelines in turn on one director and times how long each takes to show its
 * first video frame. Change stops the old clip, empties the player lists and starts the next; the
 * subscriptions made in the constructor then refill those lists as players are created and present
 * frames. AfterRender, called once a frame, reads them to record the latency, give up, move on or
 * finish.
 */
#include "tools/halfday-clip/ClipSwitcher.h"

#include "engine/kernel/Object.h"
#include "story/playback/VideoPlayableAsset.h"

#include <algorithm>
#include <cstdio>

namespace Tools {

using namespace Engine;

ClipSwitcher::ClipSwitcher(Runtime& runtime, VideoCamera& camera, std::vector<std::shared_ptr<TimelineAsset>> timelines,
                           double hold, std::ostream& out)
    : _runtime(runtime), _camera(camera), _timelines(std::move(timelines)), _hold(hold), _out(out) {
  auto object = GameObject::Create("Clip player");
  _director = object->AddComponent<TimelineDirector>();
  _manager = object->AddComponent<Halfday::PlayableManager>();
  _manager->SetDirector(_director);
  _created = Halfday::VideoPlayableAsset::OnVideoPlayerCreated().Subscribe([this](VideoPlayer* player) {
    // Held weakly, so the list does not keep a player alive after its clip has let go of it.
    _players.push_back(std::static_pointer_cast<VideoPlayer>(player->shared_from_this()));
    player->FrameReady()
        .Subscribe([this](const VideoFrameReady& ready) {
          if (std::find(_presented.begin(), _presented.end(), ready.Player) == _presented.end())
            _presented.push_back(ready.Player);
        })
        .AddTo(_frameHooks);
  });
}

ClipSwitcher::~ClipSwitcher() {
  // Both subscriptions capture this, so they must end before the members they write to are
  // destroyed.
  _created.Dispose();
  _frameHooks.Clear();
}

void ClipSwitcher::Start() { Change(0); }

// The playback half of a clip change: the clip in play stops, the next starts synchronised.
void ClipSwitcher::Change(std::size_t index) {
  _index = index;
  _requestedAt = _runtime.RealtimeSinceStartup();
  _shownAt.reset();
  // The order matters: the old clip stops before the lists are emptied, and they are empty before
  // the next one starts, so its players are the ones collected.
  _manager->Stop();
  _players.clear();
  _presented.clear();
  _director->SetAsset(_timelines[index]);
  _director->SetTime(0);
  _manager->PlaySyncedAsync();
}

bool ClipSwitcher::NewClipShown() const {
  for (const auto& weak : _players) {
    auto player = weak.lock();
    // A player may present frames while still transparent; those do not count as shown.
    if (!Alive(player) || player->TargetCameraAlpha() <= 0) continue;
    if (std::find(_presented.begin(), _presented.end(), player.get()) != _presented.end()) return true;
  }
  return false;
}

void ClipSwitcher::AfterRender() {
  if (_finished) return;
  const double now = _runtime.RealtimeSinceStartup();
  const std::string& name = _timelines[_index]->Name();
  if (!_shownAt) {
    if (NewClipShown()) {
      _shownAt = now;
      const double ms = (now - _requestedAt) * 1000.0;
      _latencies.push_back(ms);
      char line[64];
      std::snprintf(line, sizeof line, "%.1f ms", ms);
      _out << (_index == 0 ? "start '" : "switch to '") << name << "': " << line << "\n";
      _out.flush();
    } else if (now - _requestedAt > PresentTimeout) {
      _out << "'" << name << "': no video frame shown within " << PresentTimeout << " s\n";
      _failed = true;
      _finished = true;
    }
    // The hold is first looked at on the frame after the one that showed the clip.
    return;
  }
  // A timeline shorter than the hold moves on once it stops playing: with a hold of 1 and a length
  // of 0.6 the time alone might never get there.
  if (_director->Time() < _hold && _director->State() == PlayState::Playing) return;
  if (_index + 1 < _timelines.size()) {
    Change(_index + 1);
  } else {
    _manager->Stop();
    _finished = true;
  }
}

bool ClipSwitcher::DecodersBehind(double ahead) const {
  for (const auto& weak : _players) {
    auto player = weak.lock();
    if (!Alive(player)) continue;
    if (player->IsPreparing()) return true;
    // A prepared player that is not playing is not waited for.
    if (player->IsPrepared() && player->IsPlaying() && !player->IsDecodedAhead(ahead)) return true;
  }
  return false;
}

}  // namespace Tools
