/*
 * Reacts to timeline changes by swapping the survey object, the camera's type and clear mode, and
 * the sky's tint. Each change first blackens the sky and destroys the previous object, then sets
 * up the plain or the survey view and publishes which one it is. The single tint tween is shared
 * by the cuts to black and the fade in.
 */
#include "devices/survey/SurveyModeManager.h"

#include "core/events/GamePlayEvents.h"
#include "core/pools/ObjectPoolManager.h"
#include "devices/survey/SurveyLook.h"
#include "engine/tween/Tweens.h"

namespace Halfday {

namespace {
constexpr const char* kTint = "_Tint";
constexpr Engine::Color kBlack{0, 0, 0, 1};
constexpr Engine::Color kWhite{1, 1, 1, 1};
}  // namespace

Engine::Ref<Engine::Material> SurveyModeManager::SkyMaterial() const {
  if (skyboxMaterial) return skyboxMaterial;
  return Engine::Alive(_camera) ? _camera->SkyMaterial() : nullptr;
}

void SurveyModeManager::OnEnable() {
  // The handler captures a bare this, so OnDisable has to clear the subscription before the
  // component can go away.
  _disposables.Add(
      GamePlayEvents::OnTimelineChanged().Subscribe([this](const std::string& clip) { OnTimelineChanged(clip); }));
}

void SurveyModeManager::OnDisable() {
  TintTo(kBlack, 0);
  _disposables.Clear();
}

void SurveyModeManager::TintTo(Engine::Color color, double duration) {
  // The running fade is stopped first; otherwise it would go on writing its own colours over the
  // new one.
  _tint.Kill();
  auto material = SkyMaterial();
  if (!material) return;
  // The tween's callbacks hold the material weakly: once it is gone, reading gives black and
  // writing does nothing.
  std::weak_ptr<Engine::Material> weak = material;
  _tint = Engine::Tweens::To<Engine::Color>(
      [weak] {
        auto m = weak.lock();
        return m ? m->GetColor(kTint, kBlack) : kBlack;
      },
      [weak](Engine::Color c) {
        if (auto m = weak.lock()) m->SetColor(kTint, c);
      },
      color, duration, material);
  // Black at once means now, not at the next tween update: the old view must not show a frame.
  if (duration == 0) material->SetColor(kTint, color);
}

void SurveyModeManager::OnTimelineChanged(const std::string& clipName) {
  TintTo(kBlack, 0);
  const bool survey = IsSurveyTimeline(clipName);
  if (_VRObject) Engine::GameObject::Destroy(_VRObject);
  _VRObject = nullptr;
  if (!survey) {
    if (Engine::Alive(_camera)) {
      _camera->SetType(Engine::Camera::Type::Game);
      _camera->SetClearMode(Engine::Camera::ClearMode::SolidColor);
    }
  } else {
    GamePlayEvents::OnHideLock().OnNext(true);
    // _currentTimeline is not reset by a plain timeline, so returning to the same survey after one
    // still keeps the camera's angles.
    if (_currentTimeline != clipName && Engine::Alive(_camera)) _camera->SetEulerAngles({0, 0, 0});
    _currentTimeline = clipName;
    _VRObject = ObjectPoolManager::Instance()->Get(clipName + "_Prefab", RootName::GameObject, true);
    // Ending here skips both the fade in and the OnPlaySurveyMode event; OnHideLock has already
    // been published.
    if (!_VRObject) return;
    if (Engine::Alive(_camera)) {
      _camera->SetClearMode(Engine::Camera::ClearMode::Sky);
      _camera->SetType(Engine::Camera::Type::HeadMounted);
    }
    TintTo(kWhite, FadeInSeconds);
  }
  GamePlayEvents::OnPlaySurveyMode().OnNext(survey);
}

}  // namespace Halfday
