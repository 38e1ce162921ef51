#pragma once
// Images: a sprite (or plain colour) stretched over the rectangle, or nine-sliced by the
// sprite's borders; RawImage draws any texture with a uv rectangle (captures, video frames).
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Sprite.h"

#include <memory>

namespace Engine {

class Image : public Graphic, public LayoutElementSource {
  HALFDAY_COMPONENT(Image, "Engine.Image")

 public:
  static void DescribeFields(FieldList<Image>& f);
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical };

  const std::shared_ptr<Sprite>& GetSprite() const { return _sprite; }
  void SetSprite(std::shared_ptr<Sprite> sprite);
  Type GetType() const { return _type; }
  void SetType(Type type);
  bool PreserveAspect() const { return _preserveAspect; }
  void SetPreserveAspect(bool value);
  // Filled images show this fraction (0..1) of the sprite along the fill method.
  float FillAmount() const { return _fillAmount; }
  void SetFillAmount(float amount);
  FillMethod GetFillMethod() const { return _fillMethod; }
  void SetFillMethod(FillMethod method);
  void SetNativeSize();

  TextureId MainTexture() const override { return _sprite ? _sprite->texture : 0; }
  LayoutSizes GetLayoutSizes(int axis) override;

 protected:
  void OnPopulateMesh(VertexBuilder& builder) override;

 private:
  std::shared_ptr<Sprite> _sprite;
  Type _type = Type::Simple;
  FillMethod _fillMethod = FillMethod::Horizontal;
  bool _preserveAspect = false;
  float _fillAmount = 1;
};

class RawImage : public Graphic {
  HALFDAY_COMPONENT(RawImage, "Engine.RawImage")

 public:
  static void DescribeFields(FieldList<RawImage>& f);
  // The texture is not owned unless given as a handle.
  void SetTexture(TextureId texture);
  void SetTexture(std::shared_ptr<TextureHandle> texture);
  // (x, y, width, height) in uv units, y down.
  void SetUvRect(Engine::Rect uv);
  Engine::Rect UvRect() const { return _uv; }
  TextureId MainTexture() const override { return _texture; }

 protected:
  void OnPopulateMesh(VertexBuilder& builder) override;

 private:
  TextureId _texture = 0;
  std::shared_ptr<TextureHandle> _owned;
  Engine::Rect _uv{0, 0, 1, 1};
};

}  // namespace Engine
