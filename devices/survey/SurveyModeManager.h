#pragma once
// Switches the gameplay camera between the plain view and the 360 view as timelines change:
// a survey timeline ("SurveyVR" after the first character) takes its "<clip>_Prefab" from the
// pools, clears to the sky and fades the sky's "_Tint" from black to white over 5 s; any other
// timeline returns the camera to the game type and a solid colour. The same survey timeline
// again keeps the camera's angles, another starts facing ahead. A survey whose prefab is not
// pooled shows nothing of the 360 view (the sky stays black, the camera as it was).
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Disposable.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Material.h"
// The material field's reader: without it this header would build the reference reader for it.
#include "engine/ui/UIFieldCodecs.h"

#include <string>

namespace Halfday {

class SurveyModeManager : public Engine::Component {
  HALFDAY_COMPONENT(SurveyModeManager, "Halfday::SurveyModeManager")

 public:
  static void DescribeFields(Engine::FieldList<SurveyModeManager>& f) {
    f.Add("_camera", &SurveyModeManager::_camera).Add("skyboxMaterial", &SurveyModeManager::skyboxMaterial);
  }
  static constexpr double FadeInSeconds = 5;

  void SetCamera(Engine::Ref<Engine::Camera> camera) { _camera = std::move(camera); }
  // The camera's own sky material when unset.
  Engine::Ref<Engine::Material> SkyMaterial() const;
  const Engine::Ref<Engine::GameObject>& VRObject() const { return _VRObject; }
  const std::string& CurrentTimeline() const { return _currentTimeline; }

  void OnTimelineChanged(const std::string& clipName);

  Engine::Ref<Engine::Material> skyboxMaterial;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void TintTo(Engine::Color color, double duration);

  Engine::Ref<Engine::Camera> _camera;
  Engine::Ref<Engine::GameObject> _VRObject;
  Engine::DisposableList _disposables;
  std::string _currentTimeline;
  Engine::Tween _tint;
};

}  // namespace Halfday
