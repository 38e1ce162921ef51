#pragma once
// A small immediate-mode layer for developer panels. Each pass (Begin, widgets, End) lays its
// widgets out top-down from the screen's top left and rebuilds one draw list, which the UI
// system's renderer draws after the canvases of the frame. Widgets stack in the current area:
// the screen, or a scroll view, which clips its content and scrolls with the wheel. Long labels
// draw only the lines a scroll view shows.
#include "engine/render/DrawList.h"
#include "engine/ui/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class UISystem;
struct TextBlock;

struct GuiStyle {
  Color color{1, 1, 1, 1};
  int fontSize = 14;
};

// The pointer as the pass sees it: screen pixels, y up (the UI's), the button and the wheel.
struct GuiPointer {
  Vector2 position{-1, -1};
  bool down = false;
  float scroll = 0;  // wheel steps, positive away from the user
  static GuiPointer FromMouse();  // the current input system's mouse; none: no pointer
};

class ImmediateGui {
 public:
  explicit ImmediateGui(UISystem& ui);
  ~ImmediateGui();
  ImmediateGui(const ImmediateGui&) = delete;
  ImmediateGui& operator=(const ImmediateGui&) = delete;

  void Begin(const GuiPointer& pointer);
  void End();
  // Draws nothing until the next pass (a hidden panel).
  void Clear();

  // True when the button is let go over it.
  bool Button(std::string_view label);
  void Label(std::string_view text, const GuiStyle& style = {});
  // The view's size in pixels and its scroll position (y down the content); returns the
  // position after this pass's wheel, kept within the content drawn in the previous pass.
  Vector2 BeginScrollView(Vector2 size, Vector2 scroll);
  void EndScrollView();

  UISystem& System() const { return _ui; }
  const DrawList& List() const { return _list; }
  // Text lines laid out in the last pass (what a long label cost).
  int LinesDrawn() const { return _linesDrawn; }

 private:
  struct Area {
    Rect rect;               // on screen, y down
    float cursor = 0;        // where the next widget goes, y down from the area's top
    float scroll = 0;
    std::optional<ClipRect> clip;
  };
  Area& Current() { return _areas.back(); }
  // The next widget's rectangle on screen (y down), moving the cursor past it.
  Rect Place(Vector2 size);
  bool Visible(const Rect& screenRect) const;
  void Fill(const Rect& screenRect, Color color);
  void DrawText(const Rect& screenRect, const std::string& text, const GuiStyle& style);
  float LineHeight(int fontSize);

  UISystem& _ui;
  int _hook = 0;
  DrawList _list;
  std::vector<Area> _areas;
  std::vector<float> _contentHeights, _previousContentHeights;  // per scroll view of a pass
  int _scrollViews = 0;
  std::vector<std::shared_ptr<TextBlock>> _held;  // this pass's text blocks, kept until drawn
  GuiPointer _pointer;
  bool _wasDown = false;
  bool _released = false;
  int _linesDrawn = 0;
};

}  // namespace Engine
