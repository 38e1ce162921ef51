#pragma once
// Where a language switch reaches the dialogue system: the dialogue layer implements the
// setter and registers it; the game manager calls it with a dialogue language code ("en",
// "th", "zh-hans", "zh-hant"). The registration is weak: a destroyed setter is simply absent.
#include <memory>
#include <string>

namespace Engine::Localization {

class DialogueLanguageSetter {
 public:
  virtual ~DialogueLanguageSetter() = default;
  virtual void SetLanguage(const std::string& code) = 0;
};

// Replaces the registered setter (an empty pointer clears it). Main thread only.
void SetDialogueLanguageSetter(std::weak_ptr<DialogueLanguageSetter> setter);
// The registered setter while it lives; empty otherwise.
std::shared_ptr<DialogueLanguageSetter> GetDialogueLanguageSetter();

}  // namespace Engine::Localization
