/*
 * Turns a text component's settings into a TextRequest in pixels, has the UI system's text engine
 * lay it out, and emits one quad for the resulting texture. Measuring and drawing both start from
 * Request, so they agree on size and breaks. The setters store a value and mark the vertices
 * dirty; the drawing work waits for OnPopulateMesh.
 */
#include "engine/ui/Text.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <cmath>

namespace Engine {

namespace {
std::string& DefaultLanguageStorage() {
  static std::string language = "en";
  return language;
}
bool SameRequest(const TextRequest& a, const TextRequest& b) {
  return a.pixelSize == b.pixelSize && a.wrapWidth == b.wrapWidth && a.alignX == b.alignX &&
         a.lineSpacing == b.lineSpacing && a.language == b.language && a.text == b.text;
}
}  // namespace

void Text::SetDefaultLanguage(std::string language) {
  if (language == DefaultLanguageStorage()) return;
  DefaultLanguageStorage() = std::move(language);
  // Texts drawn in the default language get the new one's fonts and breaks.
  for (Graphic* graphic : Graphic::All())
    if (auto* text = dynamic_cast<Text*>(graphic); text && text->_language.empty()) text->SetVerticesDirty();
}
const std::string& Text::DefaultLanguage() { return DefaultLanguageStorage(); }

void Text::SetText(std::string text) {
  if (text == _text) return;
  _text = std::move(text);
  SetVerticesDirty();
}
void Text::SetFontSize(int size) {
  // A size under 1 is ignored and the old one stays.
  if (size < 1 || size == _fontSize) return;
  _fontSize = size;
  SetVerticesDirty();
}
void Text::SetAlignment(TextAnchor alignment) {
  _alignment = alignment;
  SetVerticesDirty();
}
void Text::SetWrap(bool wrap) {
  _wrap = wrap;
  SetVerticesDirty();
}
void Text::SetLineSpacing(float spacing) {
  _lineSpacing = spacing;
  SetVerticesDirty();
}
void Text::SetLanguage(std::string language) {
  _language = std::move(language);
  SetVerticesDirty();
}

float Text::ScaleFactor() const {
  Canvas* canvas = GetCanvas();
  return canvas ? canvas->RootCanvas().ScaleFactor() : 1.0f;
}

TextRequest Text::Request(bool wrapped) const {
  float scale = ScaleFactor();
  TextRequest r;
  r.text = _text;
  r.language = _language.empty() ? DefaultLanguage() : _language;
  r.pixelSize = std::max(1, static_cast<int>(std::lround(_fontSize * scale)));
  // Needs TextAnchor to count left, centre, right along each row: value 5 is column 2, giving 1.
  r.alignX = (static_cast<int>(_alignment) % 3) * 0.5f;
  r.lineSpacing = _lineSpacing;
  if (wrapped && _wrap) {
    RectTransform* rect = RectTransform::Of(Owner());
    float width = rect ? rect->Size().x : 0;
    // Floored to stay within the rectangle, and at least 1 because 0 would mean no wrapping: a
    // rectangle of no width still wraps.
    r.wrapWidth = std::max(1, static_cast<int>(std::floor(width * scale)));
  }
  return r;
}

TextBlock* Text::BlockFor(bool wrapped) {
  UISystem* ui = UISystem::Current();
  if (!ui || _text.empty()) return nullptr;
  TextRequest request = Request(wrapped);
  // One slot per kind, so asking for width and height in turn does not throw out the other's
  // block. Holding the block also keeps the engine from dropping it.
  Remembered& r = _remembered[wrapped ? 1 : 0];
  if (!r.block || !SameRequest(r.request, request)) {
    r.block = ui->Texts().Layout(request);
    r.request = std::move(request);
  }
  return r.block.get();
}

float Text::PreferredWidth() {
  TextBlock* block = BlockFor(false);
  return block ? static_cast<float>(block->width) / ScaleFactor() : 0;
}

float Text::PreferredHeight() {
  TextBlock* block = BlockFor(true);
  return block ? static_cast<float>(block->height) / ScaleFactor() : 0;
}

int Text::LineCount() {
  TextBlock* block = BlockFor(true);
  return block ? static_cast<int>(block->lines.size()) : 0;
}

// A wrapped text's height is measured at the rectangle's present width, so the width has to be
// settled before axis 1 is asked for.
LayoutSizes Text::GetLayoutSizes(int axis) {
  float preferred = axis == 0 ? PreferredWidth() : PreferredHeight();
  return {0, preferred, 0};
}

void Text::OnPopulateMesh(VertexBuilder& builder) {
  // Cleared first, so a text that became empty leaves no old texture for MainTexture.
  _block.reset();
  _texture = 0;
  UISystem* ui = UISystem::Current();
  if (!ui || _text.empty()) return;
  TextRequest request = Request(true);
  _block = ui->Texts().Layout(request);
  _texture = ui->Texts().Texture(request, *_block);
  if (!_texture) return;
  float scale = ScaleFactor();
  Vector2 size{_block->width / scale, _block->height / scale};
  Engine::Rect rect = Rect().GetRect();
  int a = static_cast<int>(_alignment);
  // Rows count from the top while y grows upward: row 0 gives 1, row 1 gives 0.5, row 2 gives 0.
  // With a rectangle 100 high and text 20 high, row 1 starts 40 above the bottom edge.
  float ax = (a % 3) * 0.5f, ay = 1.0f - (a / 3) * 0.5f;
  float x = rect.x + (rect.width - size.x) * ax;
  float y = rect.y + (rect.height - size.y) * ay;
  AddRectQuad(builder, {x, y, size.x, size.y}, VertexColor());
}

}  // namespace Engine
