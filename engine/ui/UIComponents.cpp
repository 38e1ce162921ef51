/*
 * Gives UI components their named fields and registers the component types. Each DescribeFields
 * fills a FieldList with plain members or with getter and setter pairs, and templates add the
 * fields that graphics, selectables and layout groups share. Where a setter does more than store,
 * such as marking a text for redraw, the field goes through it. RegisterUIComponents adds the
 * types to the global ComponentRegistry.
 */
#include "engine/ui/UIComponents.h"

#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InputSystemUIInputModule.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIFieldCodecs.h"
#include "engine/ui/VisualEffect.h"

namespace Engine {

namespace {

// A property through a getter and a setter of the component.
#define HALFDAY_UI_PROPERTY(f, C, T, name, getter, setter) \
  (f).template AddProperty<T>(name, [](const C& c) -> T { return c.getter(); }, [](C& c, T v) { c.setter(v); })

// Fields shared by Image, RawImage and Text. A template on the component, so the accessors take
// the concrete type the list is for.
template <typename C>
void GraphicFields(FieldList<C>& f) {
  HALFDAY_UI_PROPERTY(f, C, Color, "color", GetColor, SetColor);
  HALFDAY_UI_PROPERTY(f, C, bool, "raycastTarget", RaycastTarget, SetRaycastTarget);
  // The template keyword is needed because f's type depends on C. Written out so the material is
  // moved into SetOwnMaterial; the macro passes its value on without a move.
  f.template AddProperty<Ref<Material>>(
      "material", [](const C& c) { return c.GetMaterial(); }, [](C& c, Ref<Material> m) { c.SetOwnMaterial(std::move(m)); });
}

// Fields shared by Selectable, Button, Toggle, Slider, InputField and Dropdown. Each calls this
// before adding its own, so the shared fields come first in the list.
template <typename C>
void SelectableFields(FieldList<C>& f) {
  HALFDAY_UI_PROPERTY(f, C, bool, "interactable", Interactable, SetInteractable);
  f.Add("targetGraphic", &Selectable::targetGraphic);
  f.template AddProperty<Navigation::Mode>(
      "navigationMode", [](const C& c) { return c.navigation.mode; }, [](C& c, Navigation::Mode m) { c.navigation.mode = m; });
  // Neighbours are weak pointers, so two controls that name each other do not keep each other
  // alive. Reading locks the pointer and gives null once the neighbour is gone. The accessors copy
  // member, because the helper's parameter ends when the helper returns.
  auto direction = [&f](const char* name, std::weak_ptr<Selectable> Navigation::*member) {
    f.template AddProperty<Ref<Selectable>>(
        name, [member](const C& c) { return (c.navigation.*member).lock(); },
        [member](C& c, Ref<Selectable> s) { c.navigation.*member = s; });
  };
  direction("selectOnUp", &Navigation::selectOnUp);
  direction("selectOnDown", &Navigation::selectOnDown);
  direction("selectOnLeft", &Navigation::selectOnLeft);
  direction("selectOnRight", &Navigation::selectOnRight);
  // Each state's colour is a field of its own, so one can be changed while the rest stay as they
  // are.
  auto colour = [&f](const char* name, Color ColorBlock::*member) {
    f.template AddProperty<Color>(
        name, [member](const C& c) { return c.colors.*member; }, [member](C& c, Color v) { c.colors.*member = v; });
  };
  colour("normalColor", &ColorBlock::normalColor);
  colour("highlightedColor", &ColorBlock::highlightedColor);
  colour("pressedColor", &ColorBlock::pressedColor);
  colour("selectedColor", &ColorBlock::selectedColor);
  colour("disabledColor", &ColorBlock::disabledColor);
}

// Four separate floats rather than one padding value, so one side can be given alone. The grid
// uses this directly, the two line groups through LineGroupFields.
template <typename C>
void PaddingFields(FieldList<C>& f) {
  f.template AddProperty<float>("paddingLeft", [](const C& c) { return c.padding.left; }, [](C& c, float v) { c.padding.left = v; });
  f.template AddProperty<float>("paddingRight", [](const C& c) { return c.padding.right; }, [](C& c, float v) { c.padding.right = v; });
  f.template AddProperty<float>("paddingTop", [](const C& c) { return c.padding.top; }, [](C& c, float v) { c.padding.top = v; });
  f.template AddProperty<float>("paddingBottom", [](const C& c) { return c.padding.bottom; }, [](C& c, float v) { c.padding.bottom = v; });
  f.Add("childAlignment", &LayoutGroup::childAlignment);
}

// Shared by the horizontal and vertical groups. The fields belong to a common base, and pointers
// to base members convert to pointers to members of the derived C.
template <typename C>
void LineGroupFields(FieldList<C>& f) {
  PaddingFields(f);
  f.Add("spacing", &HorizontalOrVerticalLayoutGroup::spacing);
  f.Add("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth);
  f.Add("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
  f.Add("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth);
  f.Add("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight);
}

}  // namespace

// Bound through setters, so writing a field does the same work as calling that setter.
void RectTransform::DescribeFields(FieldList<RectTransform>& f) {
  HALFDAY_UI_PROPERTY(f, RectTransform, Vector2, "anchorMin", AnchorMin, SetAnchorMin);
  HALFDAY_UI_PROPERTY(f, RectTransform, Vector2, "anchorMax", AnchorMax, SetAnchorMax);
  HALFDAY_UI_PROPERTY(f, RectTransform, Vector2, "pivot", Pivot, SetPivot);
  HALFDAY_UI_PROPERTY(f, RectTransform, Vector2, "anchoredPosition", AnchoredPosition, SetAnchoredPosition);
  HALFDAY_UI_PROPERTY(f, RectTransform, Vector2, "sizeDelta", SizeDelta, SetSizeDelta);
}

void Canvas::DescribeFields(FieldList<Canvas>& f) {
  HALFDAY_UI_PROPERTY(f, Canvas, int, "sortingOrder", SortingOrder, SetSortingOrder);
  HALFDAY_UI_PROPERTY(f, Canvas, bool, "overrideSorting", OverrideSorting, SetOverrideSorting);
  // Texts scale by the root canvas's factor: font size 14 at 1.5 is rasterised at 21 pixels.
  HALFDAY_UI_PROPERTY(f, Canvas, float, "scaleFactor", ScaleFactor, SetScaleFactor);
  HALFDAY_UI_PROPERTY(f, Canvas, RenderMode, "renderMode", Mode, SetRenderMode);
  f.AddProperty<Ref<Camera>>(
      "worldCamera", [](const Canvas& c) { return c.WorldCamera(); }, [](Canvas& c, Ref<Camera> camera) { c.SetWorldCamera(std::move(camera)); });
}

void CanvasGroup::DescribeFields(FieldList<CanvasGroup>& f) {
  HALFDAY_UI_PROPERTY(f, CanvasGroup, float, "alpha", Alpha, SetAlpha);
  HALFDAY_UI_PROPERTY(f, CanvasGroup, bool, "interactable", Interactable, SetInteractable);
  HALFDAY_UI_PROPERTY(f, CanvasGroup, bool, "blocksRaycasts", BlocksRaycasts, SetBlocksRaycasts);
  HALFDAY_UI_PROPERTY(f, CanvasGroup, bool, "ignoreParentGroups", IgnoreParentGroups, SetIgnoreParentGroups);
}

void Image::DescribeFields(FieldList<Image>& f) {
  GraphicFields(f);
  f.AddProperty<std::shared_ptr<Sprite>>(
      "sprite", [](const Image& i) { return i.GetSprite(); }, [](Image& i, std::shared_ptr<Sprite> s) { i.SetSprite(std::move(s)); });
  HALFDAY_UI_PROPERTY(f, Image, Type, "type", GetType, SetType);
  HALFDAY_UI_PROPERTY(f, Image, bool, "preserveAspect", PreserveAspect, SetPreserveAspect);
  HALFDAY_UI_PROPERTY(f, Image, float, "fillAmount", FillAmount, SetFillAmount);
  HALFDAY_UI_PROPERTY(f, Image, FillMethod, "fillMethod", GetFillMethod, SetFillMethod);
}

void RawImage::DescribeFields(FieldList<RawImage>& f) { GraphicFields(f); }

void Text::DescribeFields(FieldList<Text>& f) {
  GraphicFields(f);
  HALFDAY_UI_PROPERTY(f, Text, std::string, "text", GetText, SetText);
  // SetFontSize ignores values under 1, so a field of 0 leaves a new text at 14.
  HALFDAY_UI_PROPERTY(f, Text, int, "fontSize", FontSize, SetFontSize);
  HALFDAY_UI_PROPERTY(f, Text, TextAnchor, "alignment", Alignment, SetAlignment);
  HALFDAY_UI_PROPERTY(f, Text, bool, "wrap", Wrap, SetWrap);
  HALFDAY_UI_PROPERTY(f, Text, float, "lineSpacing", LineSpacing, SetLineSpacing);
  // Empty is a valid value: the text then uses the default language and follows its changes.
  HALFDAY_UI_PROPERTY(f, Text, std::string, "language", Language, SetLanguage);
}

// Plain members bound by pointer, with no setter of the outline in between.
void Outline::DescribeFields(FieldList<Outline>& f) {
  f.Add("effectColor", &Outline::effectColor);
  f.Add("effectDistance", &Outline::effectDistance);
  f.Add("useGraphicAlpha", &Outline::useGraphicAlpha);
}

void Selectable::DescribeFields(FieldList<Selectable>& f) { SelectableFields(f); }
void Button::DescribeFields(FieldList<Button>& f) {
  SelectableFields(f);
  // The bindings are read and written as a whole list: the getter returns a copy, so changing one
  // entry means setting the vector again.
  f.AddProperty<std::vector<ClickBinding>>(
      "onClick", [](const Button& b) { return b.ClickBindings(); },
      [](Button& b, std::vector<ClickBinding> v) { b.SetClickBindings(std::move(v)); });
}

void Toggle::DescribeFields(FieldList<Toggle>& f) {
  SelectableFields(f);
  f.Add("graphic", &Toggle::graphic);
  // Reads _group itself, since Group() returns a raw pointer that shares no ownership. Writing
  // goes through SetGroup, which leaves the old group and registers with the new one if the toggle
  // is active.
  f.AddProperty<Ref<ToggleGroup>>(
      "group", [](const Toggle& t) { return t._group.lock(); }, [](Toggle& t, Ref<ToggleGroup> g) { t.SetGroup(g); });
  // Listed after group, so applying the fields in this order lets the toggle know its group before
  // it turns on. No onValueChanged fires, yet an active toggle still follows the group's rules and
  // may stay on when it is the last one.
  HALFDAY_UI_PROPERTY(f, Toggle, bool, "isOn", IsOn, SetIsOnWithoutNotify);
}

void ToggleGroup::DescribeFields(FieldList<ToggleGroup>& f) { f.Add("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

void Slider::DescribeFields(FieldList<Slider>& f) {
  SelectableFields(f);
  f.Add("fillRect", &Slider::fillRect);
  f.Add("handleRect", &Slider::handleRect);
  HALFDAY_UI_PROPERTY(f, Slider, Direction, "direction", GetDirection, SetDirection);
  // The bounds are listed ahead of value, so applying the fields in order sets the range before
  // the value. The value itself is set without notifying, so loading does not look like a change
  // by the user.
  HALFDAY_UI_PROPERTY(f, Slider, float, "maxValue", MaxValue, SetMaxValue);
  HALFDAY_UI_PROPERTY(f, Slider, float, "minValue", MinValue, SetMinValue);
  HALFDAY_UI_PROPERTY(f, Slider, bool, "wholeNumbers", WholeNumbers, SetWholeNumbers);
  HALFDAY_UI_PROPERTY(f, Slider, float, "value", Value, SetValueWithoutNotify);
}

void ScrollRect::DescribeFields(FieldList<ScrollRect>& f) {
  f.Add("content", &ScrollRect::content);
  f.Add("viewport", &ScrollRect::viewport);
  f.Add("horizontal", &ScrollRect::horizontal);
  f.Add("vertical", &ScrollRect::vertical);
  f.Add("movementType", &ScrollRect::movementType);
  f.Add("elasticity", &ScrollRect::elasticity);
  f.Add("inertia", &ScrollRect::inertia);
  f.Add("decelerationRate", &ScrollRect::decelerationRate);
  f.Add("scrollSensitivity", &ScrollRect::scrollSensitivity);
}

void HorizontalLayoutGroup::DescribeFields(FieldList<HorizontalLayoutGroup>& f) { LineGroupFields(f); }
void VerticalLayoutGroup::DescribeFields(FieldList<VerticalLayoutGroup>& f) { LineGroupFields(f); }

// Takes PaddingFields alone: the grid has a spacing member of its own, and LineGroupFields binds
// members of HorizontalOrVerticalLayoutGroup.
void GridLayoutGroup::DescribeFields(FieldList<GridLayoutGroup>& f) {
  PaddingFields(f);
  f.Add("cellSize", &GridLayoutGroup::cellSize);
  f.Add("spacing", &GridLayoutGroup::spacing);
  f.Add("startCorner", &GridLayoutGroup::startCorner);
  f.Add("startAxis", &GridLayoutGroup::startAxis);
  f.Add("constraint", &GridLayoutGroup::constraint);
  f.Add("constraintCount", &GridLayoutGroup::constraintCount);
}

void ContentSizeFitter::DescribeFields(FieldList<ContentSizeFitter>& f) {
  f.Add("horizontalFit", &ContentSizeFitter::horizontalFit);
  f.Add("verticalFit", &ContentSizeFitter::verticalFit);
}

void EventSystem::DescribeFields(FieldList<EventSystem>& f) {
  f.Add("dragThreshold", &EventSystem::dragThreshold);
  f.Add("sendNavigationEvents", &EventSystem::sendNavigationEvents);
}

void InputField::DescribeFields(FieldList<InputField>& f) {
  SelectableFields(f);
  f.Add("textComponent", &InputField::textComponent);
  f.Add("placeholder", &InputField::placeholder);
  f.Add("characterLimit", &InputField::characterLimit);
  f.Add("multiLine", &InputField::multiLine);
  // Set without notifying, so filling in the text from data does not look like typing. Listed
  // after characterLimit and multiLine, so applying the fields in order has both in place first.
  HALFDAY_UI_PROPERTY(f, InputField, std::string, "text", GetText, SetTextWithoutNotify);
}

void Dropdown::DescribeFields(FieldList<Dropdown>& f) {
  SelectableFields(f);
  f.Add("captionText", &Dropdown::captionText);
  f.Add("itemHeight", &Dropdown::itemHeight);
  f.Add("itemFontSize", &Dropdown::itemFontSize);
  f.Add("listColor", &Dropdown::listColor);
  f.Add("itemTextColor", &Dropdown::itemTextColor);
  f.Add("options", &Dropdown::options);
  // Listed after options, so applying the fields in order has the entries in place before one is
  // chosen.
  HALFDAY_UI_PROPERTY(f, Dropdown, int, "value", Value, SetValueWithoutNotify);
}

#undef HALFDAY_UI_PROPERTY

// Call this before anything looks these types up in the registry. The list is kept by hand:
// writing a DescribeFields above does not add a type to it. The shared bases LayoutGroup and
// HorizontalOrVerticalLayoutGroup are left out, while Selectable is registered as a component in
// its own right.
void RegisterUIComponents() {
  ComponentRegistry& r = ComponentRegistry::Global();
  r.Register<RectTransform>();
  r.Register<Canvas>();
  r.Register<Camera>();
  r.Register<CanvasScaler>();
  r.Register<GraphicRaycaster>();
  r.Register<CanvasGroup>();
  r.Register<RectMask2D>();
  r.Register<Image>();
  r.Register<RawImage>();
  r.Register<Text>();
  r.Register<Outline>();
  r.Register<Selectable>();
  r.Register<Button>();
  r.Register<Toggle>();
  r.Register<ToggleGroup>();
  r.Register<Slider>();
  r.Register<ScrollRect>();
  r.Register<LayoutElement>();
  r.Register<HorizontalLayoutGroup>();
  r.Register<VerticalLayoutGroup>();
  r.Register<GridLayoutGroup>();
  r.Register<ContentSizeFitter>();
  r.Register<EventSystem>();
  r.Register<InputSystemUIInputModule>();
  r.Register<EventTrigger>();
  r.Register<InputField>();
  r.Register<Dropdown>();
  r.Register<VisualEffect>();
}

}  // namespace Engine
