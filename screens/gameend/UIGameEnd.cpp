#include "screens/gameend/UIGameEnd.h"

#include "engine/kernel/Log.h"

namespace Halfday {

void UIGameEnd::SetStringReference(const std::string& reference) {
  Engine::Log::Info("SetStringReference {}", reference);
  _detailUpdates.Reset();
  if (!_detailTxt) return;
  _detailTxt->SetText("");
  // A pooled screen may come back with its detail text hidden by an earlier ending.
  _detailTxt->Owner().SetActive(!reference.empty());
  if (reference.empty()) return;
  _localizedString.SetReference(_stringTable, reference);
  std::weak_ptr<Engine::Text> text = _detailTxt;
  _detailUpdates = _localizedString.StringChanged([text](const std::string& value) {
    if (auto t = text.lock()) t->SetText(value);
  });
}

void RegisterGameEndScreenComponents() { Engine::ComponentRegistry::Global().Register<UIGameEnd>(); }

}  // namespace Halfday
