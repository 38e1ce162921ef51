/*
 * Reads and copies the settings of a Pointer and a DragSelection. Reading first checks the member
 * names, then fills each field through its own codec; copying passes object references through the
 * clone map and assigns plain values directly. A new setting has to be added to the name list, the
 * reads and the copy together, or it is refused in scene data or lost in clones.
 */
#include "flowchart/graph/EditingFieldCodecs.h"

#include "flowchart/graph/GraphFieldCodecs.h"
#include "flowchart/graph/PLXLineRenderer.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIFieldCodecs.h"

#include <string_view>

namespace Halfday::Graph::Detail {

using Engine::Json::Cursor;

namespace {

template <typename T>
void Field(const Cursor& c, std::string_view name, T& out, const Engine::ObjectResolver& refs) {
  // A missing member leaves the field as it was, so the defaults of the struct stand.
  if (auto m = c.Find(name)) Engine::FieldCodec<T>::Read(*m, out, refs);
}

template <typename T>
void CopyField(const T& from, T& to, const Engine::CloneMap& map) {
  Engine::FieldCodec<T>::Copy(from, to, map);
}

}  // namespace

void ReadPointer(const Cursor& c, Pointer& out, const Engine::ObjectResolver& refs) {
  OnlyMembers(c, {"customImage", "iconDefault", "iconOnDrag", "exclusiveOnDragCanvas", "useLegacyDragMethod"});
  Field(c, "customImage", out.customImage, refs);
  Field(c, "iconDefault", out.iconDefault, refs);
  Field(c, "iconOnDrag", out.iconOnDrag, refs);
  Field(c, "exclusiveOnDragCanvas", out.exclusiveOnDragCanvas, refs);
  Field(c, "useLegacyDragMethod", out.useLegacyDragMethod, refs);
}

void CopyPointer(const Pointer& from, Pointer& to, const Engine::CloneMap& map) {
  // Goes through the map because it refers to an object that may have been cloned too; the icons
  // below are assigned as they are.
  CopyField(from.customImage, to.customImage, map);
  to.iconDefault = from.iconDefault;
  to.iconOnDrag = from.iconOnDrag;
  CopyField(from.exclusiveOnDragCanvas, to.exclusiveOnDragCanvas, map);
  to.useLegacyDragMethod = from.useLegacyDragMethod;
}

void ReadDragSelection(const Cursor& c, DragSelection& out, const Engine::ObjectResolver& refs) {
  OnlyMembers(c, {"customRenderer", "line"});
  Field(c, "customRenderer", out.customRenderer, refs);
  if (auto m = c.Find("line")) ReadLine(*m, out.line);
}

void CopyDragSelection(const DragSelection& from, DragSelection& to, const Engine::CloneMap& map) {
  CopyField(from.customRenderer, to.customRenderer, map);
  to.line = from.line;
  // Only the line's style is carried over: the points belong to a drag under way in the source,
  // and the clone has none.
  to.line.SetPoints({});
}

}  // namespace Halfday::Graph::Detail
