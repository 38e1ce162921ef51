/*
 * Prepares a survey marker when it wakes, restores its watched look on the first frame and
 * animates its size. Waking gives the canvas its camera before the point is registered and the
 * look target is set up. Both focus operations end in one scale tween on the owner, which
 * disabling stops.
 */
#include "screens/survey/UIWorldSurway.h"

#include "core/ui/UIFocusAnimation.h"
#include "devices/settings/CameraManager.h"
#include "devices/survey/LookTarget.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "story/state/StoryHelpers.h"
#include "story/survey/SurveyWatchedManager.h"

namespace Halfday {

namespace {
// The first button below the object, depth first.
Engine::Ref<Engine::Button> FirstButton(Engine::GameObject& object) {
  // Each child is tested before its own children; the object passed in is never tested itself.
  for (const auto& child : object.Children()) {
    if (auto button = child->GetComponent<Engine::Button>()) return button;
    if (auto found = FirstButton(*child)) return found;
  }
  return nullptr;
}
}  // namespace

void UseSurveyCamera(Engine::Canvas& canvas) {
  // A camera already set on the canvas is kept.
  if (canvas.Mode() != Engine::Canvas::RenderMode::WorldSpace || canvas.WorldCamera()) return;
  if (auto eye = CameraManager::Instance()->CameraVR) canvas.SetWorldCamera(eye->GetComponent<Engine::Camera>());
}

void UIWorldSurway::Wake() {
  BaseUI::Wake();
  if (Canvas()) UseSurveyCamera(*Canvas());
  SurveyWatchedManager::Instance()->RegisterWatchList(_surveyName);
  _lookTarget = Owner().GetComponent<LookTarget>();
  _dialogueLuaScript = Owner().GetComponent<DialogueLuaScript>();
  if (_lookTarget) _lookTarget->SetupTargetLookup(CameraManager::Instance()->CameraVR);
  if (auto button = FirstButton(Owner())) {
    auto focus = button->Owner().AddComponent<UIFocusAnimation>();
    focus->_image = button->Owner().GetComponent<Engine::RectTransform>();
  }
}

void UIWorldSurway::FirstFrame() {
  BaseUI::FirstFrame();
  // Takes the same path as a fresh viewing, so the flag and the colour are set together.
  if (SurveyWatchedManager::IsWatched(_surveyName)) Watched();
}

// Uses the same owner reference as ScaleTo, which is how its tweens are found.
void UIWorldSurway::OnDisable() { Engine::Tweens::Kill(OwnerRef()); }

void UIWorldSurway::Watched() {
  SurveyWatchedManager::AddWatchedList(_surveyName);
  IsWatched = true;
  if (_iconImage) _iconImage->SetColor(_colorWatched);
}

void UIWorldSurway::FocusMarker() { ScaleTo(_focusScale); }
void UIWorldSurway::UnFocusMarker() { ScaleTo(_unfocusScale); }

void UIWorldSurway::ScaleTo(float scale) {
  Engine::Tweens::Scale(OwnerRef(), {scale, scale, scale}, duration).SetEase(_ease);
}

}  // namespace Halfday
