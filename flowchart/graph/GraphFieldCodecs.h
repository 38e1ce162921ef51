#pragma once
// How scene data describes a graph's connection template and its line:
//   "newConnectionTemplate": {"curveStyle": 2, "defaultColor": [r, g, b, a], "line": {
//     "startWidth": 3, "endWidth": 3, "dashDistance": 5, "color": [...], "lineStyle": 0,
//     "uvMode": 0, "drawMode": 0, "tileScale": 100,
//     "capStart": {"active": true, "shape": 2, "size": 5, "color": [...], "angleOffset": 0},
//     "capEnd": {...}, "animation": {"isActive": false, "pointsDistance": 35, "size": 10,
//     "color": [...], "shape": 3, "speed": 20}}}
// Every member is optional; an unknown member or an enumeration value out of range refuses
// the file.
#include "flowchart/graph/Connection.h"

#include "engine/kernel/ComponentRegistry.h"

#include <initializer_list>
#include <string_view>

namespace Halfday::Graph::Detail {
// Refuses an object with a member not named (the kit's records take no unknown members).
void OnlyMembers(const Engine::Json::Cursor& c, std::initializer_list<std::string_view> names);
void ReadLineCap(const Engine::Json::Cursor& c, LineCap& out);
void ReadLineAnimation(const Engine::Json::Cursor& c, LineAnimation& out);
void ReadLine(const Engine::Json::Cursor& c, Line& out);
void ReadConnectionTemplate(const Engine::Json::Cursor& c, Connection& out);
}  // namespace Halfday::Graph::Detail

namespace Engine {

template <>
struct FieldCodec<Halfday::Graph::Connection> {
  static void Read(const Json::Cursor& c, Halfday::Graph::Connection& out, const ObjectResolver&) {
    Halfday::Graph::Detail::ReadConnectionTemplate(c, out);
  }
  static void Copy(const Halfday::Graph::Connection& from, Halfday::Graph::Connection& to, const CloneMap&) {
    to = *from.Clone();
  }
};

}  // namespace Engine
