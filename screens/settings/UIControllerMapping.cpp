/*
 * Loads the shipped input asset once, on the first frame, and turns it into a single block of
 * text. BindingsText does the formatting and needs no screen; FirstFrame handles loading and its
 * failure, and Dispose the release of input.
 */
#include "screens/settings/UIControllerMapping.h"

#include "core/ui/UIManager.h"
#include "devices/input/VirtualMouseInput.h"
#include "engine/input/InputAssetReader.h"
#include "engine/kernel/Log.h"

namespace Halfday {

namespace {

// "<Gamepad>/buttonSouth" reads "Gamepad/buttonSouth".
std::string ControlName(const std::string& path) {
  std::string out;
  for (char c : path)
    if (c != '<' && c != '>') out += c;
  return out;
}

}  // namespace

std::string UIControllerMapping::BindingsText(const Engine::Input::InputActionAsset& asset) {
  std::string text;
  for (const auto& map : asset.Maps()) {
    if (!text.empty()) text += '\n';
    text += map->Name();
    for (const auto& action : map->Actions()) {
      std::string controls;
      for (const auto& binding : action->Bindings) {
        // The head of a composite only groups its parts, so it is skipped and the parts are listed
        // instead: "<Keyboard>/w" bound as part "up" adds "Keyboard/w (up)". An action left with
        // no control shows "-".
        bool compositeHead = binding.Composite != Engine::Input::CompositeKind::None && !binding.IsPart;
        if (compositeHead || binding.Path.empty()) continue;
        if (!controls.empty()) controls += ", ";
        controls += ControlName(binding.Path);
        if (binding.IsPart) controls += " (" + binding.Part + ")";
      }
      text += "\n" + action->Name() + ": " + (controls.empty() ? "-" : controls);
    }
  }
  return text;
}

void UIControllerMapping::FirstFrame() {
  BaseUI::FirstFrame();
  if (!_bindingsText) return;
  std::string error;
  auto asset = Engine::Input::LoadInputActionAsset(VirtualMouseInput::ShippedFile(), &error);
  if (!asset) {
    Engine::Log::Error("The controller mapping has no bindings to show: {}", error);
    // Emptied so that no placeholder text from the template remains on screen.
    _bindingsText->SetText("");
    return;
  }
  _bindingsText->SetText(BindingsText(*asset));
}

void UIControllerMapping::Dispose() {
  if (_disposed) return;
  // Set before the focus is released, so a repeated call returns at once.
  _disposed = true;
  if (UIManager::ForceFocusUI() == this) RequestResetFocusPanel();
  BaseUI::Dispose();
}

}  // namespace Halfday
