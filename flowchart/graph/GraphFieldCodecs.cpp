/*
 * Fills a connection template, its line, the caps and the animation from scene data. Each record
 * reader first lets OnlyMembers reject unexpected names, then reads the members that are present
 * and leaves the others at the values out came with. ReadConnectionTemplate is the entry the
 * FieldCodec uses and works down through ReadLine.
 */
#include "flowchart/graph/GraphFieldCodecs.h"

namespace Halfday::Graph::Detail {

using Engine::Json::Cursor;

// Refuses at the cursor of the offending member, not of the whole object. A member added to a
// reader below must also join its name list, or files that use it are refused.
void OnlyMembers(const Cursor& c, std::initializer_list<std::string_view> names) {
  c.ExpectObject();
  for (auto [name, value] : c.Members()) {
    bool known = false;
    for (auto n : names) known = known || n == name;
    if (!known) value.Fail("unknown member");
  }
}

namespace {

// max is inclusive and the range is tested before the cast: with max 3, a 4 is refused and out
// stays unchanged.
template <typename E>
void Enum(const Cursor& c, std::string_view name, E& out, int max) {
  if (auto m = c.Find(name)) out = static_cast<E>(m->AsInt<int>(0, max));
}

void Float(const Cursor& c, std::string_view name, float& out) {
  if (auto m = c.Find(name)) out = m->AsFloat<float>();
}

void Bool(const Cursor& c, std::string_view name, bool& out) {
  if (auto m = c.Find(name)) out = m->AsBool();
}

// Takes four numbers in the order r, g, b, a, unlike GraphJson, where a colour is an object with
// named channels.
void Colour(const Cursor& c, std::string_view name, Engine::Color& out) {
  if (auto m = c.Find(name)) {
    auto f = Engine::Detail::ReadFloats<4>(*m);
    out = {f[0], f[1], f[2], f[3]};
  }
}

}  // namespace

void ReadLineCap(const Cursor& c, LineCap& out) {
  OnlyMembers(c, {"active", "shape", "size", "color", "angleOffset"});
  Bool(c, "active", out.active);
  Enum(c, "shape", out.shape, 3);
  Float(c, "size", out.size);
  Colour(c, "color", out.color);
  Float(c, "angleOffset", out.angleOffset);
}

void ReadLineAnimation(const Cursor& c, LineAnimation& out) {
  OnlyMembers(c, {"isActive", "pointsDistance", "size", "color", "shape", "speed"});
  Bool(c, "isActive", out.isActive);
  Float(c, "pointsDistance", out.pointsDistance);
  Float(c, "size", out.size);
  Colour(c, "color", out.color);
  Enum(c, "shape", out.shape, 3);
  Float(c, "speed", out.speed);
}

void ReadLine(const Cursor& c, Line& out) {
  OnlyMembers(c, {"startWidth", "endWidth", "dashDistance", "color", "lineStyle", "uvMode", "drawMode", "tileScale",
                  "capStart", "capEnd", "animation"});
  Float(c, "startWidth", out.startWidth);
  Float(c, "endWidth", out.endWidth);
  Float(c, "dashDistance", out.dashDistance);
  Colour(c, "color", out.color);
  Enum(c, "lineStyle", out.lineStyle, 2);
  Enum(c, "uvMode", out.uvMode, 1);
  Enum(c, "drawMode", out.drawMode, 3);
  Float(c, "tileScale", out.tileScale);
  if (auto m = c.Find("capStart")) ReadLineCap(*m, out.capStart);
  if (auto m = c.Find("capEnd")) ReadLineCap(*m, out.capEnd);
  if (auto m = c.Find("animation")) ReadLineAnimation(*m, out.animation);
}

void ReadConnectionTemplate(const Cursor& c, Connection& out) {
  OnlyMembers(c, {"curveStyle", "selectedColor", "hoverColor", "defaultColor", "line"});
  Enum(c, "curveStyle", out.curveStyle, 3);
  Colour(c, "selectedColor", out.selectedColor);
  Colour(c, "hoverColor", out.hoverColor);
  Colour(c, "defaultColor", out.defaultColor);
  if (auto m = c.Find("line")) ReadLine(*m, out.line);
  // Runs last, so the default colour replaces a "color" read inside "line", and reaches the line
  // even when "line" is absent.
  out.line.color = out.defaultColor;
}

}  // namespace Halfday::Graph::Detail
