#pragma once
// The dialogue manager's response menu, as its template places it: the menu panels, each a
// plain panel holding the response buttons and a timer slider. While the dialogue system has a
// menu open with a time-out, the first panel's slider shows the time left (full at the open,
// empty at the time-out); a slider switched off stays off. The buttons' rows are laid out by
// the dialogue screens.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Slider.h"

#include <vector>

namespace Halfday {

class DialogueMenuPanel : public Engine::Component {
  HALFDAY_COMPONENT(DialogueMenuPanel, "Halfday::DialogueMenuPanel")

 public:
  static void DescribeFields(Engine::FieldList<DialogueMenuPanel>& f) {
    f.Add("_responseButtons", &DialogueMenuPanel::_responseButtons).Add("_timerSlider", &DialogueMenuPanel::_timerSlider);
  }

  const Engine::Ref<Engine::GameObject>& ResponseButtons() const { return _responseButtons; }
  const Engine::Ref<Engine::Slider>& TimerSlider() const { return _timerSlider; }

 protected:
  void Update() override;

 private:
  Engine::Ref<Engine::GameObject> _responseButtons;
  Engine::Ref<Engine::Slider> _timerSlider;
};

class StandardDialogueUI : public Engine::Component {
  HALFDAY_COMPONENT(StandardDialogueUI, "Halfday::StandardDialogueUI")

 public:
  static void DescribeFields(Engine::FieldList<StandardDialogueUI>& f) {
    f.Add("_menuPanels", &StandardDialogueUI::_menuPanels);
  }

  // The first live one found among the active objects; null when there is none.
  static Engine::Ref<StandardDialogueUI> Find();
  // Null (logged, naming the object) when the list is empty or its first entry is gone.
  Engine::Ref<DialogueMenuPanel> FirstMenuPanel() const;

 private:
  std::vector<Engine::Ref<DialogueMenuPanel>> _menuPanels;
};

}  // namespace Halfday
