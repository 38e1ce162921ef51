#pragma once
// The game-end and game-over screen (both templates carry it): for now a panel with a title and
// the detail text of the ending, which the screen opener sets right after taking the screen.
#include "core/ui/BaseUI.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Text.h"

#include <string>

namespace Halfday {

class UIGameEnd : public BaseUI {
  HALFDAY_COMPONENT(UIGameEnd, "Halfday::UIGameEnd")

 public:
  static void DescribeFields(Engine::FieldList<UIGameEnd>& f) {
    DescribeBaseFields(f);
    f.Add("_detailTxt", &UIGameEnd::_detailTxt);
    f.Add("_stringTable", &UIGameEnd::_stringTable);
  }

  Engine::Ref<Engine::Text> _detailTxt;
  // The string table the references name entries of.
  std::string _stringTable = "GoogleLocalTable";

  // Empties the detail text; an empty reference hides it, any other shows the table entry of
  // that name in the selected language (and follows language changes).
  void SetStringReference(const std::string& reference);

 private:
  Engine::Localization::LocalizedString _localizedString;
  Engine::Localization::Subscription _detailUpdates;
};

// Registers the game-end screen for template files.
void RegisterGameEndScreenComponents();

}  // namespace Halfday
