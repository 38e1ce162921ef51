/*
 * Keeps one weakly held setter in a function-local static; the getter locks it, so a caller's
 * returned pointer keeps the setter alive during use.
 */
#include "engine/localization/DialogueLanguage.h"

namespace Engine::Localization {

namespace {
std::weak_ptr<DialogueLanguageSetter>& Registered() {
  static std::weak_ptr<DialogueLanguageSetter> setter;
  return setter;
}
}  // namespace

void SetDialogueLanguageSetter(std::weak_ptr<DialogueLanguageSetter> setter) { Registered() = std::move(setter); }

std::shared_ptr<DialogueLanguageSetter> GetDialogueLanguageSetter() { return Registered().lock(); }

}  // namespace Engine::Localization
