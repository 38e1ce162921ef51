#pragma once
// The log panel: a scroll view over the static text GUIDebug::Log appends to (with "Clear"
// inside and "Add More Text" below), drawn by the engine's immediate-mode layer while showGUI.
// The text keeps its newest 1 MiB: older lines go first.
#include "core/singletons/MonoSingleton.h"
#include "engine/ui/ImmediateGui.h"

#include <memory>
#include <mutex>
#include <string>

namespace Halfday {

class GUIDebug : public MonoSingleton<GUIDebug> {
  HALFDAY_COMPONENT(GUIDebug, "Halfday::GUIDebug")

 public:
  static constexpr std::size_t MaxTextBytes = 1024 * 1024;

  static void DescribeFields(Engine::FieldList<GUIDebug>& f) { f.Add("showGUI", &GUIDebug::showGUI); }

  // Appends "\n" and the message, from any thread.
  static void Log(std::string_view message);
  static std::string LongString();
  static void SetLongString(std::string text);

  bool showGUI = false;
  Engine::Vector2 scrollPosition;
  Engine::GuiStyle messageStyle;
  // The layer of the last pass; null before the first.
  const Engine::ImmediateGui* Gui() const { return _gui.get(); }
  // The pointer each pass reads; the mouse unless a test hands one.
  void SetPointerSource(std::function<Engine::GuiPointer()> source) { _pointer = std::move(source); }

 protected:
  void Init() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  static void Append(std::string_view text);
  static inline std::mutex _textLock;
  static inline std::string _longString = "This is a long-ish string";

  std::unique_ptr<Engine::ImmediateGui> _gui;
  std::function<Engine::GuiPointer()> _pointer = &Engine::GuiPointer::FromMouse;
};

}  // namespace Halfday
