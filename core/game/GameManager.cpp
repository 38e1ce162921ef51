/*
 * Applies scene and language changes and passes them on. A language value arrives from the
 * audio-language stream, is looked up in the enumeration's member table, goes to the localization
 * system and then to the dialogue setter if there is one, and is last announced to this object's
 * own observers.
 */
#include "core/game/GameManager.h"

#include "core/events/GamePlayEvents.h"
#include "core/keys/EnumInfo.h"
#include "engine/kernel/Log.h"
#include "engine/localization/DialogueLanguage.h"
#include "engine/localization/Localization.h"

namespace Halfday {

namespace {
const EnumMember<LanguageEnum>* FindLanguage(LanguageEnum value) {
  for (const auto& m : EnumInfo<LanguageEnum>::Members)
    if (m.Value == value) return &m;
  return nullptr;
}
}  // namespace

void GameManager::SwitchScene(SceneEnum sceneEnum) {
  // Stored before publishing, so a handler that reads CurrentScene already sees the new scene.
  Instance()->CurrentScene = sceneEnum;
  GamePlayEvents::OnSceneChanged().OnNext(sceneEnum);
}

void GameManager::SwitchLanguage(LanguageEnum languageEnum) {
  const EnumMember<LanguageEnum>* language = FindLanguage(languageEnum);
  // Tested before anything changes: a number outside the table, such as 7, has no entry, and an
  // entry without a description has no code to pass on.
  if (!language || !language->Description) {
    Engine::Log::Error("[GameManager] {} is no language; the language stays as it is",
                       static_cast<int>(languageEnum));
    return;
  }
  // An index beyond the locale list is refused (and logged) by the localization system.
  if (!Engine::Localization::LocalizationSystem::Current().SetSelectedLocale(static_cast<int>(languageEnum))) return;
  // The locale has already changed here, so a missing dialogue system skips only this step and
  // observers are still told.
  if (auto dialogue = Engine::Localization::GetDialogueLanguageSetter())
    dialogue->SetLanguage(language->Description);
  else
    Engine::Log::Info("[GameManager] No dialogue system takes the language {}", language->Description);
  if (OnLanguageChanged.HasObservers()) OnLanguageChanged.OnNext();
}

void GameManager::FirstFrame() {
  // The handler captures this, so AddTo must tie the subscription to the component's lifetime.
  GamePlayEvents::OnAudioLanguageChanged().Subscribe([this](LanguageEnum value) { SwitchLanguage(value); }).AddTo(*this);
}

void RegisterGameComponents() { Engine::ComponentRegistry::Global().Register<GameManager>(); }

}  // namespace Halfday
