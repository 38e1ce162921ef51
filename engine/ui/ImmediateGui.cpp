/*
 * Lays out and draws panels anew on each pass into one draw list, which a hook submits after every
 * render until the next Begin or Clear. Layout works with y down and drawing with y up, so
 * rectangles are flipped against the renderer's height on the way. Begin opens the screen area,
 * scroll views push further areas on top of it, and End empties the stack, so widgets may only be
 * called between the two. Button state and content heights carry over from one pass to the next.
 */
#include "engine/ui/ImmediateGui.h"

#include "engine/input/InputSystem.h"
#include "engine/ui/UISystem.h"

#include <algorithm>

namespace Engine {

namespace {
constexpr float kPadding = 4;
constexpr float kWheelStep = 40;  // pixels a wheel step scrolls
const Color kButton{0.25f, 0.25f, 0.25f, 0.9f};
const Color kButtonHover{0.4f, 0.4f, 0.4f, 0.9f};
const Color kScrollBack{0, 0, 0, 0.6f};
}  // namespace

GuiPointer GuiPointer::FromMouse() {
  GuiPointer pointer;
  Input::InputSystem* input = Input::InputSystem::Current();
  const Input::InputDevice* mouse = input ? input->FindDevice(Input::DeviceKind::Mouse) : nullptr;
  if (!mouse) return pointer;
  // A control the mouse does not have reads as a default value.
  auto value = [&](const char* name) {
    int index = mouse->FindControl(name);
    return index < 0 ? Input::InputValue() : mouse->ControlAt(static_cast<std::size_t>(index)).Value;
  };
  pointer.position = value("position").AsVector2();
  pointer.down = value("leftButton").x >= 0.5f;
  pointer.scroll = value("scroll").y;
  return pointer;
}

ImmediateGui::ImmediateGui(UISystem& ui) : _ui(ui) {
  // The hook captures this object's address, so the destructor has to remove it while the UI
  // system lives.
  _hook = _ui.AddAfterRender([this] {
    if (Renderer* renderer = _ui.GetRenderer(); renderer && !_list.Commands().empty()) renderer->Submit(_list);
  });
}

// A UI system that went first (teardown in any order) is no longer current: nothing to undo.
ImmediateGui::~ImmediateGui() {
  if (UISystem::Current() == &_ui) _ui.RemoveAfterRender(_hook);
}

void ImmediateGui::Clear() {
  _list.Clear();
  _held.clear();
}

void ImmediateGui::Begin(const GuiPointer& pointer) {
  Clear();
  _pointer = pointer;
  // Compared with the last pass before _wasDown is overwritten, so a release shows for one pass
  // only.
  _released = _wasDown && !pointer.down;
  _wasDown = pointer.down;
  // A view's content height is known only once it has been drawn, so this pass scrolls by the
  // heights of the last one.
  _previousContentHeights = std::move(_contentHeights);
  _contentHeights.clear();
  _scrollViews = 0;
  _linesDrawn = 0;
  Renderer* renderer = _ui.GetRenderer();
  float width = renderer ? static_cast<float>(renderer->Width()) : 0;
  float height = renderer ? static_cast<float>(renderer->Height()) : 0;
  // Without a renderer this area is 0 high, and Visible turns down the widgets placed directly in
  // it.
  _areas.assign(1, Area{{0, 0, width, height}, 0, 0, std::nullopt});
}

void ImmediateGui::End() { _areas.clear(); }

Rect ImmediateGui::Place(Vector2 size) {
  Area& area = Current();
  Rect rect{area.rect.x, area.rect.y + area.cursor - area.scroll, size.x, size.y};
  // The cursor moves whether or not the widget is drawn, so hidden ones still count towards the
  // content height. After a widget 25 high at 0, the next starts at 29.
  area.cursor += size.y + kPadding;
  return rect;
}

// A widget that is partly inside counts as visible, one that merely touches the edge does not.
bool ImmediateGui::Visible(const Rect& r) const {
  const Area& area = _areas.back();
  return r.y + r.height > area.rect.y && r.y < area.rect.y + area.rect.height;
}

void ImmediateGui::Fill(const Rect& r, Color color) {
  Renderer* renderer = _ui.GetRenderer();
  if (!renderer) return;
  float screenHeight = static_cast<float>(renderer->Height());
  // On a screen 600 high, a rectangle at y 10 with height 20 spans 570 to 590.
  float top = screenHeight - r.y, bottom = screenHeight - (r.y + r.height);
  Color32 c = Color32::From(color);
  RenderVertex v[4] = {{{r.x, bottom}, c, {0, 1}},
                       {{r.x + r.width, bottom}, c, {1, 1}},
                       {{r.x + r.width, top}, c, {1, 0}},
                       {{r.x, top}, c, {0, 0}}};
  const std::uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
  _list.Add(0, Current().clip, v, 4, indices, 6);
}

float ImmediateGui::LineHeight(int fontSize) {
  // The sample has a capital and a descender, so the height does not depend on the text actually
  // shown.
  TextRequest request;
  request.text = "Ag";
  request.pixelSize = fontSize;
  auto block = _ui.Texts().Layout(request);
  return std::max(1.0f, static_cast<float>(block->height));
}

void ImmediateGui::DrawText(const Rect& r, const std::string& text, const GuiStyle& style) {
  Renderer* renderer = _ui.GetRenderer();
  if (!renderer || text.empty()) return;
  TextRequest request;
  request.text = text;
  request.pixelSize = style.fontSize;
  auto block = _ui.Texts().Layout(request);
  TextureId texture = _ui.Texts().Texture(request, *block);
  // The draw list takes only the texture id, so the block is kept here until the next pass clears
  // both.
  _held.push_back(block);
  ++_linesDrawn;
  if (!texture) return;
  float screenHeight = static_cast<float>(renderer->Height());
  float w = static_cast<float>(block->width), h = static_cast<float>(block->height);
  float top = screenHeight - r.y, bottom = top - h;
  Color32 c = Color32::From(style.color);
  RenderVertex v[4] = {{{r.x, bottom}, c, {0, 1}},
                       {{r.x + w, bottom}, c, {1, 1}},
                       {{r.x + w, top}, c, {1, 0}},
                       {{r.x, top}, c, {0, 0}}};
  const std::uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
  _list.Add(texture, Current().clip, v, 4, indices, 6);
}

bool ImmediateGui::Button(std::string_view label) {
  GuiStyle style;
  TextRequest request;
  request.text = std::string(label);
  request.pixelSize = style.fontSize;
  auto block = _ui.Texts().Layout(request);
  // Placed before the visibility test, so a button scrolled out of view still takes up its room.
  Rect r = Place({static_cast<float>(block->width) + 4 * kPadding, LineHeight(style.fontSize) + 2 * kPadding});
  if (!Visible(r)) return false;
  Renderer* renderer = _ui.GetRenderer();
  float screenHeight = renderer ? static_cast<float>(renderer->Height()) : 0;
  Vector2 p{_pointer.position.x, screenHeight - _pointer.position.y};  // y down, as the layout
  bool over = p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
  // The clip is y up like the raw pointer, so it is tested with that and not with the flipped p.
  // It stops clicks on the part of a button that a scroll view hides.
  if (const auto& clip = Current().clip) over = over && clip->Contains(_pointer.position);
  Fill(r, over ? kButtonHover : kButton);
  DrawText({r.x + 2 * kPadding, r.y + kPadding, r.width, r.height}, request.text, style);
  return over && _released;
}

void ImmediateGui::Label(std::string_view text, const GuiStyle& style) {
  float lineHeight = LineHeight(style.fontSize);
  std::size_t start = 0;
  // The comparison includes the end, so an empty label or a trailing newline still takes a line:
  // "a\n" gives two.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Place adds the padding back, so lines sit exactly one line height apart: 17 becomes 13 plus
    // 4.
    Rect r = Place({Current().rect.width, lineHeight - kPadding});
    if (Visible(r)) DrawText(r, std::string(text.substr(start, end - start)), style);
    start = end + 1;
  }
}

Vector2 ImmediateGui::BeginScrollView(Vector2 size, Vector2 scroll) {
  Rect r = Place(size);
  float content = _scrollViews < static_cast<int>(_previousContentHeights.size())
                      ? _previousContentHeights[static_cast<std::size_t>(_scrollViews)]
                      : 0;
  ++_scrollViews;
  Renderer* renderer = _ui.GetRenderer();
  float screenHeight = renderer ? static_cast<float>(renderer->Height()) : 0;
  ClipRect clip{r.x, screenHeight - (r.y + r.height), r.x + r.width, screenHeight - r.y};
  // A wheel step away from the user moves towards the top: from 100 to 60.
  if (clip.Contains(_pointer.position)) scroll.y -= _pointer.scroll * kWheelStep;
  // Content of 500 in a view of 200 scrolls from 0 to 300. A view with no height from the last
  // pass counts as 0 and goes to the top.
  scroll.y = std::clamp(scroll.y, 0.0f, std::max(0.0f, content - size.y));
  scroll.x = 0;
  // Filled before the new area is pushed, so the background is clipped by the outer area.
  Fill(r, kScrollBack);
  // A view inside another may not draw past the outer one.
  if (const auto& outer = Current().clip) clip = clip.Intersect(*outer);
  _areas.push_back(Area{r, kPadding, scroll.y, clip});
  return scroll;
}

void ImmediateGui::EndScrollView() {
  // The screen area has to stay, so a call without an open view does nothing.
  if (_areas.size() < 2) return;
  // The cursor started at one padding and gained one after each widget, so the height includes the
  // space above and below the content.
  _contentHeights.push_back(Current().cursor);
  _areas.pop_back();
}

}  // namespace Engine
