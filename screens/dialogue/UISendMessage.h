#pragma once
// The chat screen a chat clip opens: the clip waits (the story adds WaitingForChat) until Send.
// With a new game plus a Skip button also jumps to the clip's choice point. The screen ends
// with Send, Skip, the result screen or the map; while the flowchart is open Send is hidden.
#include "core/ui/BaseUI.h"
#include "engine/reactive/Disposable.h"
#include "engine/ui/Button.h"

namespace Halfday {

class UISendMessage : public BaseUI {
  HALFDAY_COMPONENT(UISendMessage, "Halfday::UISendMessage")

 public:
  static void DescribeFields(Engine::FieldList<UISendMessage>& f) {
    DescribeBaseFields(f);
    f.Add("_skipMessageBtn", &UISendMessage::_skipMessageBtn);
    f.Add("_sendMessageBtn", &UISendMessage::_sendMessageBtn);
    f.AddOperation("OnSendMessage", &UISendMessage::OnSendMessage);
  }

  Engine::Ref<Engine::Button> _skipMessageBtn;
  Engine::Ref<Engine::Button> _sendMessageBtn;
  // Send was visible when the flowchart opened.
  bool last_state = false;

  // Send's operation: the clip goes on; the screen ends. A press after the first does nothing.
  void OnSendMessage();
  // Skip: the clip goes on from its choice point; the screen ends.
  void OnSkipMessage();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void HideSendForFlowchart();
  void SelectFirstButton();
  // Once per screen: Send and Skip end it.
  bool Finish();

  Engine::DisposableList _disposables;
  int _skipListener = -1;
  bool _finished = false;
};

// Registers the dialogue screens' components for scene and template files.
void RegisterDialogueScreenComponents();

}  // namespace Halfday
