/*
 * Ties a dialogue system to the life of a scene component and publishes it through one shared
 * pointer. Both Open overloads meet in the one taking a loaded database, which drops the old
 * system, builds the new one, registers for language changes and makes this manager current.
 */
#include "engine/dialogue/DialogueManager.h"

#include "engine/files/SafePath.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/localization/DialogueLanguage.h"

namespace Engine {

namespace {
DialogueManager* current = nullptr;
}

class DialogueManager::LanguageSetter final : public Localization::DialogueLanguageSetter {
 public:
  explicit LanguageSetter(DialogueSystem& system) : _system(system) {}
  void SetLanguage(const std::string& code) override { _system.SetLanguage(code); }

 private:
  DialogueSystem& _system;
};

DialogueSystem* DialogueManager::Instance() { return current ? current->_system.get() : nullptr; }

void DialogueManager::Wake() {
  if (!database.empty() && !_system) Open(database);
}

// The old system is closed only after the new database has loaded, so a refused path or file
// leaves the running dialogue as it was.
bool DialogueManager::Open(const std::string& assetPath) {
  std::string reason;
  const auto& assets = Runtime::Current().App().AssetsPath();
  auto path = Files::ResolveInside(assets, assetPath, &reason);
  if (!path) {
    Log::Error("Dialogue: database path \"{}\" refused: {}", assetPath, reason);
    return false;
  }
  std::string error;
  auto loaded = DialogueDatabase::LoadFile(*path, &error);
  if (!loaded) {
    Log::Error("{}", error);
    return false;
  }
  Open(std::move(*loaded));
  return true;
}

// Replacing another manager changes only what Instance returns; that manager keeps and updates its
// own system.
void DialogueManager::Open(DialogueDatabase db, LuaStoreLimits limits) {
  Close();
  _system = std::make_unique<DialogueSystem>(std::move(db), limits);
  _languageSetter = std::make_shared<LanguageSetter>(*_system);
  Localization::SetDialogueLanguageSetter(_languageSetter);
  if (current && current != this)
    Log::Warning("Dialogue: a second dialogue manager ({}) replaces the current one", Owner().Name());
  current = this;
}

void DialogueManager::Update() {
  if (_system) _system->Update(Runtime::Current().Time().DeltaTime);
}

void DialogueManager::Close() {
  // A manager that was already replaced must not clear the newer one's registration.
  if (current == this) current = nullptr;
  _languageSetter.reset();  // the registration is weak: it lapses with this
  _system.reset();
}

void DialogueManager::OnDestroy() { Close(); }

}  // namespace Engine
