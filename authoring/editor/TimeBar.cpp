/*
 * Keeps the row of time-bar segments as long as the track needs and moves it along with the track.
 * FirstFrame sets up two watches: a change of the track's width goes to UpdateTimeBar, which adds
 * or removes segments at the end of the row, and a change of the scroll position is copied
 * straight to the bar's own scroller.
 */
#include "authoring/editor/TimeBar.h"

#include "core/utils/GameStatic.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/SceneData.h"
#include "engine/reactive/FrameSources.h"

#include <algorithm>
#include <cmath>

namespace Halfday::Editor {

// Segment 2 reads 2.0, 2.1, 2.2 and so on; an unset text is skipped but still uses up its number.
void TimebarUIContent::SetBarCount(int count) {
  for (std::size_t i = 0; i < _secoundTexts.size(); ++i)
    if (_secoundTexts[i]) _secoundTexts[i]->SetText(std::to_string(count) + "." + std::to_string(i));
}

// With 600 pixels per segment, 1500 gives 2 + 1 = 3. A negative, infinite or NaN width counts as
// 0, leaving the minimum. The cap comes before the cast because converting a double too large for
// int is undefined.
int TimeBarController::BarCountFor(float width, int minimum) {
  const float perBar = GameStatic::TimebarWithPerMinute;
  const double whole = std::isfinite(width) && width > 0 ? std::floor(width / perBar) : 0.0;
  const int count = static_cast<int>(std::min<double>(whole, 1e6)) + 1;
  return std::max(count, minimum);
}

void TimeBarController::FirstFrame() {
  Engine::Log::Info("TimeBarController initialized {}",
                    _toolsController ? _toolsController->Owner().Name() + " (Halfday::Editor::ToolsController)" : "");
  // The subscriptions hold a plain pointer to this component, so AddTo must tie them to its
  // lifetime.
  auto* self = this;
  if (_mainContentTransform) {
    // Held weakly so the watch does not keep the transform alive; once it is gone the width reads
    // 0 and the bar shrinks to its minimum.
    std::weak_ptr<Engine::RectTransform> main = _mainContentTransform;
    Engine::ObserveEveryValueChanged([main] {
      auto m = main.lock();
      return m ? m->SizeDelta().x : 0.0f;
    }).Subscribe([self](float width) {
        self->UpdateTimeBar(width);
      }).AddTo(*this);
  }
  if (_contentScrollerTrasnform) {
    std::weak_ptr<Engine::RectTransform> scroller = _contentScrollerTrasnform;
    Engine::ObserveEveryValueChanged([scroller] {
      auto s = scroller.lock();
      return s ? s->AnchoredPosition().x : 0.0f;
    })
        .Subscribe([self](float x) {
          if (!Alive(self->_timerBarScrollerTransform)) return;
          self->_timerBarScrollerTransform->SetAnchoredPosition(
              {x, self->_timerBarScrollerTransform->AnchoredPosition().y});
        })
        .AddTo(*this);
  }
}

void TimeBarController::UpdateTimeBar(float width) {
  const int count = BarCountFor(width, _minimumBarCount);
  _barCount = count;
  if (static_cast<std::size_t>(count) <= _timerBars.size()) {
    // Removing from the end leaves the remaining labels correct, since a segment's number is its
    // index.
    for (std::size_t i = static_cast<std::size_t>(count); i < _timerBars.size(); ++i)
      if (Alive(_timerBars[i])) Engine::GameObject::Destroy(_timerBars[i]->OwnerRef());
    _timerBars.resize(static_cast<std::size_t>(count));
    return;
  }
  if (!_template) _template = Engine::LoadTemplate(_timebarUIContent.Key);
  if (!_template) return;
  while (_timerBars.size() < static_cast<std::size_t>(count)) {
    auto object =
        Engine::Instantiate(_template, _timerBarContentTransform ? _timerBarContentTransform->OwnerRef() : OwnerRef());
    auto bar = object->GetComponent<TimebarUIContent>();
    if (!bar) {
      Engine::Log::Error("The time-bar template '{}' has no TimebarUIContent", _timebarUIContent.Key);
      Engine::GameObject::Destroy(object);
      // Stops here because the list did not grow; going on would create and destroy instances
      // without end.
      return;
    }
    _timerBars.push_back(bar);
    bar->SetBarCount(static_cast<int>(_timerBars.size() - 1));
  }
}

void ToolsController::FirstFrame() {
  Engine::Log::Info("Tools Controller initialized");
  if (auto bar = GetComponent<TimeBarController>()) bar->SetToolsController(this);
}

}  // namespace Halfday::Editor
