#include "debug/diagnostics/GUIDebug.h"

#include "engine/ui/UISystem.h"

namespace Halfday {

namespace {
// Where the text may be cut so that at most `keep` bytes stay: after a line break when one is
// in reach, else at the start of a UTF-8 character.
std::size_t CutPoint(const std::string& text, std::size_t keep) {
  std::size_t cut = text.size() - keep;
  std::size_t line = text.find('\n', cut);
  if (line != std::string::npos) return line + 1;
  while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
  return cut;
}
}  // namespace

void GUIDebug::Append(std::string_view text) {
  std::lock_guard lock(_textLock);
  _longString.append(text);
  if (_longString.size() > MaxTextBytes) _longString.erase(0, CutPoint(_longString, MaxTextBytes));
}

void GUIDebug::Log(std::string_view message) {
  std::string line = "\n";
  line.append(message);
  Append(line);
}

std::string GUIDebug::LongString() {
  std::lock_guard lock(_textLock);
  return _longString;
}

void GUIDebug::SetLongString(std::string text) {
  {
    std::lock_guard lock(_textLock);
    _longString.clear();
  }
  Append(text);
}

void GUIDebug::Init() {
  messageStyle.color = {0, 1, 0, 1};
  messageStyle.fontSize = 15;  // the font library has one face per language: no bold
}

void GUIDebug::LateUpdate() {
  Engine::UISystem* ui = Engine::UISystem::Current();
  if (!ui) return;
  if (!_gui || &_gui->System() != ui) _gui = std::make_unique<Engine::ImmediateGui>(*ui);
  if (!showGUI) {
    _gui->Clear();
    return;
  }
  Engine::Renderer* renderer = ui->GetRenderer();
  Engine::Vector2 screen = renderer ? Engine::Vector2{static_cast<float>(renderer->Width()),
                                                      static_cast<float>(renderer->Height())}
                                    : Engine::Vector2{};
  _gui->Begin(_pointer ? _pointer() : Engine::GuiPointer{});
  scrollPosition = _gui->BeginScrollView({screen.x * 0.8f, screen.y * 0.5f}, scrollPosition);
  if (_gui->Button("Clear")) SetLongString({});
  _gui->Label(LongString(), messageStyle);
  _gui->EndScrollView();
  if (_gui->Button("Add More Text")) Append("\nHere is another line");
  _gui->End();
}

void GUIDebug::OnDisable() {
  if (_gui) _gui->Clear();
}

void GUIDebug::OnDestroy() { _gui.reset(); }

}  // namespace Halfday
