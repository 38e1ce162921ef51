#pragma once
// The chat-message screen a chat clip opens: for now a panel with a title.
#include "core/ui/BaseUI.h"

namespace Halfday {

class UISendMessage : public BaseUI {
  HALFDAY_COMPONENT(UISendMessage, "Halfday::UISendMessage")

 public:
  static void DescribeFields(Engine::FieldList<UISendMessage>& f) { DescribeBaseFields(f); }
};

// Registers the chat-message screen for template files.
void RegisterDialogueScreenComponents();

}  // namespace Halfday
