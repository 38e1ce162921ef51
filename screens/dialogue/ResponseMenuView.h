#pragma once
// The response menu in play. It follows the dialogue manager it sits under: when a menu opens it
// clones the hidden prototype button once per response under the panel's button holder (its
// text; a locked one greyed, without text, its ConditionDialogueResponse showing what it needs;
// the label is the button's first text), lists them on the panel, shows the panel (its rows lay them out),
// selects the first interactable one for the gamepad and shows the timer while the menu has a
// time-out. A press chooses its response once; a press on a closed or later menu does nothing.
// When the menu closes the panel and timer hide and the buttons go. On a language change the
// open menu's texts are read again from the runner at the end of the frame, whichever listener
// hands the dialogue its language first.
#include "engine/dialogue/ConversationRunner.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Disposable.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "screens/dialogue/ResponseMenuPanel.h"

#include <memory>
#include <vector>

namespace Halfday {

class ResponseMenuView : public Engine::Component {
  HALFDAY_COMPONENT(ResponseMenuView, "Halfday::ResponseMenuView")

 public:
  ResponseMenuView();
  ~ResponseMenuView() override;

  static void DescribeFields(Engine::FieldList<ResponseMenuView>& f) {
    f.Add("_menuPanel", &ResponseMenuView::_menuPanel);
    f.Add("_buttonTemplate", &ResponseMenuView::_buttonTemplate);
    f.Add("_timerSlider", &ResponseMenuView::_timerSlider);
  }

  Engine::Ref<ResponseMenuPanel> _menuPanel;
  // Stays hidden: the prototype of every response button.
  Engine::Ref<Engine::Button> _buttonTemplate;
  // Optional.
  Engine::Ref<Engine::Slider> _timerSlider;

  // The buttons of the open menu, in response order.
  const std::vector<Engine::Ref<Engine::Button>>& Buttons() const { return _buttons; }

 protected:
  void OnEnable() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  struct Binding;

  void Bind();
  void Unbind();
  Engine::ConversationRunner* Runner() const;
  void Open(const std::vector<Engine::DialogueResponse>& responses);
  void Close();
  void ShowResponse(Engine::GameObject& button, const Engine::DialogueResponse& response);
  void Press(unsigned menu, std::size_t index);
  void RefreshTexts();
  void ShowTimer();

  Engine::Ref<Engine::DialogueManager> _manager;
  std::unique_ptr<Binding> _binding;
  std::vector<Engine::Ref<Engine::Button>> _buttons;
  unsigned _menu = 0;  // changes on every open and close, so a stale button's press is dropped
  bool _chosen = false;
  double _menuTimeout = 0;
  bool _textsStale = false;
  Engine::DisposableList _languageEvents;
};

}  // namespace Halfday
