#pragma once
// A survey marker on a world-space canvas of a survey clip's template: it registers its point
// with the survey bookkeeping when it wakes, faces the 360 view's camera, takes its watched
// colour once the point is viewed (at its start already when the story's survey list holds it),
// and grows and shrinks on its own focus operations. Disabled, its transform's tweens stop.
// Its world-space canvas is drawn and hit through the 360 view's camera (CameraManager.CameraVR).
#include "core/ui/BaseUI.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Image.h"

#include <string>

namespace Halfday {

class LookTarget;
class DialogueLuaScript;

// A world-space canvas without a camera of its own gets the 360 view's camera.
void UseSurveyCamera(Engine::Canvas& canvas);

class UIWorldSurway : public BaseUI {
  HALFDAY_COMPONENT(UIWorldSurway, "Halfday::UIWorldSurway")

 public:
  static void DescribeFields(Engine::FieldList<UIWorldSurway>& f) {
    DescribeBaseFields(f);
    f.Add("_surveyName", &UIWorldSurway::_surveyName)
        .Add("_unfocusScale", &UIWorldSurway::_unfocusScale)
        .Add("_focusScale", &UIWorldSurway::_focusScale)
        .Add("duration", &UIWorldSurway::duration)
        .Add("_ease", &UIWorldSurway::_ease)
        .Add("_iconImage", &UIWorldSurway::_iconImage)
        .Add("_colorWatched", &UIWorldSurway::_colorWatched)
        .AddOperation("Watched", &UIWorldSurway::Watched)
        .AddOperation("Focus", &UIWorldSurway::FocusMarker)
        .AddOperation("OpenAnimation", &UIWorldSurway::OpenAnimation)
        .AddOperation("UnFocus", &UIWorldSurway::UnFocusMarker);
  }

  // Records the point as viewed (the story's survey list, the survey's count) and colours the icon.
  void Watched();
  // The marker's own scale tweens (not the screen focus of BaseUI).
  void FocusMarker();
  void OpenAnimation() { FocusMarker(); }
  void UnFocusMarker();

  const std::string& SurveyName() const { return _surveyName; }
  bool IsWatched = false;

  std::string _surveyName;
  float _unfocusScale = 0.001f;
  float _focusScale = 0.001f;
  float duration = 0.5f;
  Engine::Ease _ease = Engine::Ease::OutQuad;
  Engine::Ref<Engine::Image> _iconImage;
  Engine::Color _colorWatched{1, 1, 1, 1};

 protected:
  void Wake() override;
  void FirstFrame() override;
  void OnDisable() override;

 private:
  void ScaleTo(float scale);

  Engine::Ref<LookTarget> _lookTarget;
  Engine::Ref<DialogueLuaScript> _dialogueLuaScript;
};

}  // namespace Halfday
