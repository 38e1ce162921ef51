#pragma once
// An early trial of the 360 view: when it starts the camera clears to the sky as a head-mounted
// camera and the director plays what it holds; Next plays the following timeline of the list,
// the first again after the last. Scene data names the timelines (assets/timelines/<name>.json):
//   {"type": "Halfday::POCVRmode", "fields": {"_camera": {"ref": "cam"}, "_director": {"ref": "dir"},
//    "_playables": ["Teyra_SurveyVR_S1", "Teyra_Prologue_S1"]}}
#include "engine/kernel/ComponentRegistry.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/ui/Camera.h"

#include <memory>
#include <string>
#include <vector>

namespace Halfday {

class POCVRmode : public Engine::Component {
  HALFDAY_COMPONENT(POCVRmode, "Halfday::POCVRmode")

 public:
  static void DescribeFields(Engine::FieldList<POCVRmode>& f) {
    f.Add("_camera", &POCVRmode::_camera);
    f.Add("_director", &POCVRmode::_director);
    f.Add("_playables", &POCVRmode::_playableNames);
    f.AddOperation("Next", &POCVRmode::Next);
  }

  // An empty list logs an error and changes nothing.
  void Next();

  int PlayableIndex() const { return _playableIndex; }
  void SetCamera(Engine::Ref<Engine::Camera> camera) { _camera = std::move(camera); }
  void SetDirector(Engine::Ref<Engine::TimelineDirector> director) { _director = std::move(director); }
  void SetPlayables(std::vector<std::shared_ptr<Engine::TimelineAsset>> playables) {
    _playables = std::move(playables);
  }

 protected:
  void FirstFrame() override;

 private:
  Engine::Ref<Engine::Camera> _camera;
  Engine::Ref<Engine::TimelineDirector> _director;
  std::vector<std::string> _playableNames;
  std::vector<std::shared_ptr<Engine::TimelineAsset>> _playables;
  int _playableIndex = 0;
};

}  // namespace Halfday
