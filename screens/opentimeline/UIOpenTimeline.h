#pragma once
// The in-play overlay with the two flowchart buttons: one opens the play-through, the other the
// story. A press closes whichever flowchart is open (OnBackTimeline), hides both buttons and
// opens its mode; half a second after that mode reports it has loaded, the other mode's button
// comes back, so the player can switch. Closing the flowchart brings both back. The overlay
// auto-hides like the others except while the map pins it (OnForceShow until OnAutoHideActive).
//
// The wait for the load report lives from a press to the next press or the disable: a pooled,
// inactive overlay never acts on another screen's report.
#include "core/ui/BaseUI.h"
#include "engine/kernel/Routine.h"
#include "engine/reactive/Disposable.h"

#include <vector>

namespace Halfday {

class UIOpenTimeline : public BaseUI {
  HALFDAY_COMPONENT(UIOpenTimeline, "Halfday::UIOpenTimeline")

 public:
  static constexpr double ReturnDelaySeconds = 0.5;

  static void DescribeFields(Engine::FieldList<UIOpenTimeline>& f) {
    DescribeBaseFields(f);
    f.Add("_timelineObject", &UIOpenTimeline::_timelineObject).Add("_storyObject", &UIOpenTimeline::_storyObject);
    f.AddOperation("OpenTimelineMode", &UIOpenTimeline::OpenTimelineMode)
        .AddOperation("OpenStoryMode", &UIOpenTimeline::OpenStoryMode);
  }

  // The button objects: the play-through's and the story's.
  Engine::Ref<Engine::GameObject> _timelineObject;
  Engine::Ref<Engine::GameObject> _storyObject;

  void OpenTimelineMode();
  void OpenStoryMode();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  enum class Mode { Timeline, Story };
  void Open(Mode mode);
  void AddListener();
  void ShowButtons(bool timeline, bool story);
  void EndPendingWait();
  Engine::Routine EnableGameObject(bool timeline, bool story);

  Engine::DisposableList _disposables;
  Engine::Disposable _disposablesGPE;
  // The returns the pending wait started; a new press stops them with it, so a button never
  // comes back into the mode that was just opened.
  std::vector<Engine::RoutineHandle> _returns;
};

// Registers the overlay with the component registry.
void RegisterOpenTimelineComponents();

}  // namespace Halfday
