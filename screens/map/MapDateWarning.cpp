/*
 * Builds the popup that asks before a date is picked. Open takes it from the pool, fills in the
 * message and two buttons and returns at once; the answer comes later through the button
 * listeners, where Accept raises the pick and Cancel only closes.
 */
#include "screens/map/MapDateWarning.h"

#include "core/events/GamePlayEvents.h"
#include "core/keys/CanvasKeys.h"
#include "core/pools/ObjectPoolManager.h"
#include "devices/input/RegisterBackButton.h"
#include "engine/kernel/Log.h"
#include "engine/localization/Localization.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "screens/popups/Popup.h"

namespace Halfday::MapDateWarning {

namespace {
constexpr const char* kTable = "GoogleLocalTable";

std::string Localized(const std::string& key) {
  return Engine::Localization::LocalizedString(kTable, key).GetLocalizedString();
}

// The button's label in the current language (a missing key shows itself, with a warning).
Engine::Ref<Engine::Button> AddButton(Popup& popup, const std::string& name, const std::string& key) {
  // Null comes back for a missing object as well as for a missing button component, and Open then
  // skips the wiring of that button. A missing label only leaves the text unset.
  auto object = popup.CreateButton(name);
  if (!object) return nullptr;
  if (auto label = object->GetComponentInChildren<Engine::Text>(true)) label->SetText(Localized(key));
  auto button = object->GetComponent<Engine::Button>();
  if (!button) Engine::Log::Error("The date warning's button template has no button; '{}' does nothing", name);
  return button;
}

// A popup that is already gone or destroyed is left alone. The cast holds because Open makes the
// weak pointer from a Popup.
void Close(const std::weak_ptr<Engine::Component>& weak) {
  if (auto popup = weak.lock(); popup && !popup->IsDestroyed()) std::static_pointer_cast<Popup>(popup)->Dispose();
}
}  // namespace

Engine::Ref<Engine::GameObject> Open(const std::string& character) {
  auto object = ObjectPoolManager::Instance()->Get(std::string(CanvasKeys::BASE_POPUP), RootName::UI);
  auto popup = object ? object->GetComponent<Popup>() : nullptr;
  // This covers an empty pool result and an object without a Popup; the latter is destroyed so it
  // does not linger under the UI root.
  if (!popup) {
    Engine::Log::Error("No '{}' popup for the date warning; '{}' is not picked", CanvasKeys::BASE_POPUP, character);
    if (object) Engine::GameObject::Destroy(object);
    return nullptr;
  }
  object->SetName(kObjectName);
  popup->SetMessage(Localized("stxt_popup_warning_before_date"));
  // The listeners hold the popup weakly, because a strong reference inside its own buttons could
  // keep it alive in a cycle.
  std::weak_ptr<Engine::Component> weak = popup;

  if (auto accept = AddButton(*popup, "Accept", "stxt_popup_warning_before_date_accept")) {
    accept->onClick.AddListener([weak, character] {
      // Closed first, so the pick's own focus reset finds the map's state, not the popup's.
      Close(weak);
      GamePlayEvents::SelectActor(character);
    });
  }
  if (auto cancel = AddButton(*popup, "Cancel", "stxt_popup_warning_before_date_cancel")) {
    cancel->onClick.AddListener([weak] { Close(weak); });
    cancel->Owner().AddComponent<RegisterBackButton>();
    if (auto* events = Engine::EventSystem::Current()) events->SetSelectedGameObject(cancel->OwnerRef());
  }
  return object;
}

}  // namespace Halfday::MapDateWarning
