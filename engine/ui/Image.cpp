/*
 * Turns a sprite or a bare texture into quads over the graphic's rectangle. Setters store a value
 * and mark the vertices dirty, and the mesh is made later in OnPopulateMesh. For an Image that
 * step first fits the rectangle to the sprite's shape, then cuts it to the fill amount, and last
 * emits either one quad or up to nine. RawImage emits one quad with its own uv rectangle and may
 * hold a handle to its texture.
 */
#include "engine/ui/Image.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
  // The same sprite again changes no vertex: a port icon is set on every line update.
  if (sprite == _sprite) return;
  _sprite = std::move(sprite);
  SetVerticesDirty();
}
void Image::SetType(Type type) {
  _type = type;
  SetVerticesDirty();
}
void Image::SetPreserveAspect(bool value) {
  _preserveAspect = value;
  SetVerticesDirty();
}
void Image::SetFillAmount(float amount) {
  _fillAmount = std::clamp(amount, 0.0f, 1.0f);
  SetVerticesDirty();
}
void Image::SetFillMethod(FillMethod method) {
  _fillMethod = method;
  SetVerticesDirty();
}

// Sizes the rectangle at one unit per sprite pixel; without a sprite the size stays as it was.
void Image::SetNativeSize() {
  if (!_sprite) return;
  Rect().SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, _sprite->rect.width);
  Rect().SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, _sprite->rect.height);
}

LayoutSizes Image::GetLayoutSizes(int axis) {
  if (!_sprite) return {};
  return {0, axis == 0 ? _sprite->rect.width : _sprite->rect.height, 0};
}

void Image::OnPopulateMesh(VertexBuilder& builder) {
  Engine::Rect r = Rect().GetRect();
  Color32 color = VertexColor();
  Vector4 uv = _sprite ? _sprite->Uv() : Vector4{0, 0, 1, 1};
  // The height checks keep both divisions from a zero divisor. A 200x100 sprite in a 300x100
  // rectangle becomes 200 wide and moves in by 50; in a 100x100 one it becomes 50 high and moves
  // up by 25.
  if (_sprite && _preserveAspect && _sprite->rect.height > 0 && r.height > 0) {
    float spriteAspect = _sprite->rect.width / _sprite->rect.height;
    if (r.width / r.height > spriteAspect) {
      float w = r.height * spriteAspect;
      r.x += (r.width - w) * 0.5f;
      r.width = w;
    } else {
      float h = r.width / spriteAspect;
      r.y += (r.height - h) * 0.5f;
      r.height = h;
    }
  }
  if (_type == Type::Filled) {
    // Nothing to show, so the mesh stays empty.
    if (_fillAmount <= 0) return;
    if (_fillMethod == FillMethod::Horizontal) {
      r.width *= _fillAmount;
      // Cuts the uv by the same fraction as the rectangle, so the sprite is cropped and not
      // squeezed: u from 0.2 to 0.6 at half fill ends at 0.4.
      uv.z = uv.x + (uv.z - uv.x) * _fillAmount;
    } else {
      r.height *= _fillAmount;
      uv.y = uv.w - (uv.w - uv.y) * _fillAmount;  // fills from the bottom
    }
  }
  Vector4 b = _sprite ? _sprite->border : Vector4{};
  // Without a sprite or any border there is nothing to slice, and the image falls back to one
  // stretched quad.
  bool sliced = _type == Type::Sliced && _sprite && (b.x > 0 || b.y > 0 || b.z > 0 || b.w > 0);
  if (!sliced) {
    AddRectQuad(builder, r, color, uv);
    return;
  }
  // Borders shrink together when the rectangle is smaller than they are.
  float scaleX = b.x + b.z > r.width && b.x + b.z > 0 ? r.width / (b.x + b.z) : 1.0f;
  float scaleY = b.y + b.w > r.height && b.y + b.w > 0 ? r.height / (b.y + b.w) : 1.0f;
  // Borders of 20 and 20 in a width of 30 give a scale of 0.75 and stops at 0, 15, 15 and 30, so
  // the middle column has no width.
  float xs[4] = {r.XMin(), r.XMin() + b.x * scaleX, r.XMax() - b.z * scaleX, r.XMax()};
  float ys[4] = {r.YMin(), r.YMin() + b.y * scaleY, r.YMax() - b.w * scaleY, r.YMax()};
  Vector2 tex = _sprite->textureSize;
  const Engine::Rect& s = _sprite->rect;
  // The uv stops use the full borders, so a shrunken corner still shows the whole corner of the
  // sprite.
  float us[4] = {s.x / tex.x, (s.x + b.x) / tex.x, (s.XMax() - b.z) / tex.x, s.XMax() / tex.x};
  // v runs down the texture, y up the screen.
  float vs[4] = {s.YMax() / tex.y, (s.YMax() - b.y) / tex.y, (s.y + b.w) / tex.y, s.y / tex.y};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Drops cells without area, such as the column of a zero border.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      UIVertex quad[4] = {
          {{xs[i], ys[j], 0}, color, {us[i], vs[j], 0, 0}},
          {{xs[i], ys[j + 1], 0}, color, {us[i], vs[j + 1], 0, 0}},
          {{xs[i + 1], ys[j + 1], 0}, color, {us[i + 1], vs[j + 1], 0, 0}},
          {{xs[i + 1], ys[j], 0}, color, {us[i + 1], vs[j], 0, 0}},
      };
      builder.AddQuad(quad);
    }
}

void RawImage::SetTexture(TextureId texture) {
  // Lets go of any handle from the other overload, since the plain id is not owned.
  _owned.reset();
  _texture = texture;
  SetVerticesDirty();
}

void RawImage::SetTexture(std::shared_ptr<TextureHandle> texture) {
  // The id is read before the move below empties the pointer.
  _texture = texture ? texture->Id() : 0;
  _owned = std::move(texture);
  SetVerticesDirty();
}

void RawImage::SetUvRect(Engine::Rect uv) {
  _uv = uv;
  SetVerticesDirty();
}

void RawImage::OnPopulateMesh(VertexBuilder& builder) {
  // AddRectQuad wants two corners, not a size: x 0.25 with width 0.5 becomes u from 0.25 to 0.75.
  AddRectQuad(builder, Rect().GetRect(), VertexColor(), {_uv.x, _uv.y, _uv.XMax(), _uv.YMax()});
}

}  // namespace Engine
