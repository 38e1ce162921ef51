#pragma once
// A text graphic: the string drawn in its language's font at a font size, aligned in its
// rectangle, wrapped to the rectangle's width when asked (at ICU break opportunities), with
// its preferred size for layout. Overflowing text is drawn whole.
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextEngine.h"

namespace Engine {

class Text : public Graphic, public LayoutElementSource {
  HALFDAY_COMPONENT(Text, "Engine.Text")

 public:
  static void DescribeFields(FieldList<Text>& f);
  const std::string& GetText() const { return _text; }
  void SetText(std::string text);
  int FontSize() const { return _fontSize; }
  void SetFontSize(int size);
  TextAnchor Alignment() const { return _alignment; }
  void SetAlignment(TextAnchor alignment);
  bool Wrap() const { return _wrap; }
  void SetWrap(bool wrap);
  float LineSpacing() const { return _lineSpacing; }
  void SetLineSpacing(float spacing);
  // Empty: the default language.
  const std::string& Language() const { return _language; }
  void SetLanguage(std::string language);
  // The localization system keeps it at the selected locale's code; a change redraws every
  // text that has no language of its own.
  static void SetDefaultLanguage(std::string language);
  static const std::string& DefaultLanguage();

  float PreferredWidth();
  float PreferredHeight();
  // Lines of the current layout (wrapped at the rectangle's width when wrapping).
  int LineCount();

  TextureId MainTexture() const override { return _texture; }
  LayoutSizes GetLayoutSizes(int axis) override;

 protected:
  void OnPopulateMesh(VertexBuilder& builder) override;

 private:
  TextRequest Request(bool wrapped) const;
  // The block for a request, remembered per kind (unwrapped for the preferred width, wrapped).
  TextBlock* BlockFor(bool wrapped);
  float ScaleFactor() const;

  std::string _text;
  std::string _language;
  int _fontSize = 14;
  TextAnchor _alignment = TextAnchor::UpperLeft;
  bool _wrap = true;
  float _lineSpacing = 1;
  std::shared_ptr<TextBlock> _block;
  struct Remembered {
    TextRequest request;
    std::shared_ptr<TextBlock> block;
  };
  Remembered _remembered[2];
  TextureId _texture = 0;
};

}  // namespace Engine
