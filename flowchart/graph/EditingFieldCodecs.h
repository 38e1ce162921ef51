#pragma once
// How scene data describes a graph's touch editing (every member optional; an unknown one
// refuses the file):
//   "pointer": {"customImage": {"ref": id}, "iconDefault": sprite, "iconOnDrag": sprite,
//               "exclusiveOnDragCanvas": {"ref": id}, "useLegacyDragMethod": false}
//   "dragSelection": {"customRenderer": {"ref": id}, "line": {...as a connection's line}}
#include "flowchart/graph/DragSelection.h"
#include "flowchart/graph/Pointer.h"

#include "engine/kernel/ComponentRegistry.h"

namespace Halfday::Graph::Detail {
void ReadPointer(const Engine::Json::Cursor& c, Pointer& out, const Engine::ObjectResolver& refs);
void CopyPointer(const Pointer& from, Pointer& to, const Engine::CloneMap& map);
void ReadDragSelection(const Engine::Json::Cursor& c, DragSelection& out, const Engine::ObjectResolver& refs);
void CopyDragSelection(const DragSelection& from, DragSelection& to, const Engine::CloneMap& map);
}  // namespace Halfday::Graph::Detail

namespace Engine {

template <>
struct FieldCodec<Halfday::Graph::Pointer> {
  static void Read(const Json::Cursor& c, Halfday::Graph::Pointer& out, const ObjectResolver& refs) {
    Halfday::Graph::Detail::ReadPointer(c, out, refs);
  }
  static void Copy(const Halfday::Graph::Pointer& from, Halfday::Graph::Pointer& to, const CloneMap& map) {
    Halfday::Graph::Detail::CopyPointer(from, to, map);
  }
};

template <>
struct FieldCodec<Halfday::Graph::DragSelection> {
  static void Read(const Json::Cursor& c, Halfday::Graph::DragSelection& out, const ObjectResolver& refs) {
    Halfday::Graph::Detail::ReadDragSelection(c, out, refs);
  }
  static void Copy(const Halfday::Graph::DragSelection& from, Halfday::Graph::DragSelection& to,
                   const CloneMap& map) {
    Halfday::Graph::Detail::CopyDragSelection(from, to, map);
  }
};

}  // namespace Engine
