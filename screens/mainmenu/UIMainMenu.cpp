/*
 * Writes the menu's notice and shows its object for non-empty text.
 */
#include "screens/mainmenu/UIMainMenu.h"

namespace Halfday {

void UIMainMenu::SetNotice(const std::string& text) {
  if (!NoticeTxt) return;
  NoticeTxt->SetText(text);
  NoticeTxt->Owner().SetActive(!text.empty());
}

}  // namespace Halfday
