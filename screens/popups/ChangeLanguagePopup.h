#pragma once
// A language choice set in scene data: switching reloads play in that language.
#include "core/keys/Enums.h"
#include "core/ui/BaseUI.h"

namespace Halfday {

class ChangeLanguagePopup : public BaseUI {
  HALFDAY_COMPONENT(ChangeLanguagePopup, "Halfday::ChangeLanguagePopup")

 public:
  static void DescribeFields(Engine::FieldList<ChangeLanguagePopup>& f) {
    DescribeBaseFields(f);
    f.Add("LanguageEnum", &ChangeLanguagePopup::LanguageEnum);
    f.AddOperation("ChangeLanguage", &ChangeLanguagePopup::ChangeLanguage);
    f.AddOperation("Dispose", &ChangeLanguagePopup::Dispose);
  }

  Halfday::LanguageEnum LanguageEnum = Halfday::LanguageEnum::EN;

  // Switches the language, starts the reload of play without waiting for it, and disposes.
  void ChangeLanguage();
};

}  // namespace Halfday
