/*
 * Steps a director through a list of timelines: FirstFrame appends those it can load to any
 * already set, and Next moves the index on and plays the entry there.
 */
#include "devices/prototypes/POCVRmode.h"

#include "engine/kernel/Log.h"
#include "engine/timeline/TimelineFile.h"

namespace Halfday {

void POCVRmode::FirstFrame() {
  // Named timelines that cannot be read are logged by the reader and left out.
  for (const std::string& name : _playableNames)
    if (auto asset = Engine::LoadTimelineFromAssets(name)) _playables.push_back(std::move(asset));
  if (_camera) {
    _camera->SetClearMode(Engine::Camera::ClearMode::Sky);
    _camera->SetType(Engine::Camera::Type::HeadMounted);
  }
  if (_director) _director->Play();
}

void POCVRmode::Next() {
  if (_playables.empty()) {
    Engine::Log::Error("POCVRmode '{}': no timeline to play next", Owner().Name());
    return;
  }
  // The index starts at 0, so with three entries the first call plays entry 1.
  _playableIndex = (_playableIndex + 1) % static_cast<int>(_playables.size());
  if (!_director) return;
  _director->SetAsset(_playables[static_cast<std::size_t>(_playableIndex)]);
  _director->Play();
}

}  // namespace Halfday
