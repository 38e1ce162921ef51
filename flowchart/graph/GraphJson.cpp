#include "flowchart/graph/GraphJson.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include "engine/kernel/JsonTape.h"

#include <cmath>

namespace Halfday::Graph::GraphJson {

using Cursor = Engine::Json::TapeCursor;
using Engine::Json::ReadError;

namespace {

// --- writing: straight into the text, keys in declaration order ---

// An object in the text; keys are the records' own names, so they need no escaping.
class Object {
 public:
  explicit Object(std::string& out) : _out(out) { _out += '{'; }
  ~Object() { _out += '}'; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  std::string& Key(std::string_view key) {
    _out.append(_first ? "\"" : ",\"", _first ? 1 : 2);
    _first = false;
    _out.append(key);
    _out.append("\":", 2);
    return _out;
  }

 private:
  std::string& _out;
  bool _first = true;
};

// The shortest text that reads back to the same float. A non-finite value (a degenerate
// transform) has no JSON form: it is written as 0 so the file still reads.
void PutFloat(std::string& out, float value) {
  if (!std::isfinite(value)) value = 0;
  char text[32];
  out.append(text, fmt::format_to(text, FMT_COMPILE("{}"), value));
}

void PutText(std::string& out, const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) {
      // Escapes and invalid UTF-8 (replaced) are the JSON library's.
      out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      return;
    }
  out += '"';
  out += text;
  out += '"';
}

void PutBool(std::string& out, bool value) { out += value ? "true" : "false"; }

template <typename I>
void PutInt(std::string& out, I value) {
  char text[24];
  out.append(text, fmt::format_to(text, FMT_COMPILE("{}"), value));
}

void Put(std::string& out, Engine::Color c) {
  Object o(out);
  PutFloat(o.Key("r"), c.r);
  PutFloat(o.Key("g"), c.g);
  PutFloat(o.Key("b"), c.b);
  PutFloat(o.Key("a"), c.a);
}

void Put(std::string& out, Engine::Vector2 v) {
  Object o(out);
  PutFloat(o.Key("x"), v.x);
  PutFloat(o.Key("y"), v.y);
}

void Put(std::string& out, Engine::Vector3 v) {
  Object o(out);
  PutFloat(o.Key("x"), v.x);
  PutFloat(o.Key("y"), v.y);
  PutFloat(o.Key("z"), v.z);
}

void Put(std::string& out, const SerializableRectTransform& r) {
  Object o(out);
  Put(o.Key("position"), r.position);
  Put(o.Key("localPosition"), r.localPosition);
  Put(o.Key("anchorMin"), r.anchorMin);
  Put(o.Key("anchorMax"), r.anchorMax);
  Put(o.Key("sizeDelta"), r.sizeDelta);
  Put(o.Key("scale"), r.scale);
}

void Put(std::string& out, const LineCap& cap) {
  Object o(out);
  PutBool(o.Key("active"), cap.active);
  PutInt(o.Key("shape"), static_cast<int>(cap.shape));
  PutFloat(o.Key("size"), cap.size);
  Put(o.Key("color"), cap.color);
  PutFloat(o.Key("angleOffset"), cap.angleOffset);
}

void Put(std::string& out, const LineAnimation& a) {
  Object o(out);
  PutBool(o.Key("isActive"), a.isActive);
  PutFloat(o.Key("pointsDistance"), a.pointsDistance);
  PutFloat(o.Key("size"), a.size);
  Put(o.Key("color"), a.color);
  PutInt(o.Key("shape"), static_cast<int>(a.shape));
  PutFloat(o.Key("speed"), a.speed);
}

void Put(std::string& out, const Line& line) {
  Object o(out);
  Put(o.Key("capStart"), line.capStart);
  Put(o.Key("capEnd"), line.capEnd);
  PutFloat(o.Key("startWidth"), line.startWidth);
  PutFloat(o.Key("endWidth"), line.endWidth);
  PutFloat(o.Key("dashDistance"), line.dashDistance);
  Put(o.Key("color"), line.color);
  std::string& points = o.Key("points");
  points += '[';
  for (std::size_t i = 0; i < line.Points().size(); ++i) {
    if (i) points += ',';
    Put(points, line.Points()[i]);
  }
  points += ']';
  PutInt(o.Key("lineStyle"), static_cast<int>(line.lineStyle));
  PutInt(o.Key("uvMode"), static_cast<int>(line.uvMode));
  PutInt(o.Key("drawMode"), static_cast<int>(line.drawMode));
  PutFloat(o.Key("tileScale"), line.tileScale);
  PutFloat(o.Key("length"), line.Length());
  Put(o.Key("animation"), line.animation);
}

void Put(std::string& out, const SerializablePort& p) {
  Object o(out);
  Put(o.Key("serializableRectTransform"), p.serializableRectTransform);
  PutText(o.Key("id"), p.id);
  PutText(o.Key("sID"), p.sID);
  PutInt(o.Key("polarity"), static_cast<int>(p.polarity));
  PutInt(o.Key("maxConnections"), p.maxConnections);
  Put(o.Key("iconColorDefault"), p.iconColorDefault);
  Put(o.Key("iconColorHover"), p.iconColorHover);
  Put(o.Key("iconColorSelected"), p.iconColorSelected);
  Put(o.Key("iconColorConnected"), p.iconColorConnected);
  PutBool(o.Key("enableDrag"), p.enableDrag);
  PutBool(o.Key("enableHover"), p.enableHover);
  PutBool(o.Key("disableClick"), p.disableClick);
  Put(o.Key("controlPointSerializableRectTransform"), p.controlPointSerializableRectTransform);
  PutInt(o.Key("nodeInstanceID"), p.nodeInstanceID);
  PutText(o.Key("nodeSID"), p.nodeSID);
}

void Put(std::string& out, const SerializableNode& n) {
  Object o(out);
  Put(o.Key("serializableRectTransform"), n.serializableRectTransform);
  PutText(o.Key("id"), n.id);
  PutText(o.Key("sID"), n.sID);
  PutBool(o.Key("enableSelfConnection"), n.enableSelfConnection);
  PutBool(o.Key("enableDrag"), n.enableDrag);
  PutBool(o.Key("enableHover"), n.enableHover);
  PutBool(o.Key("enableSelect"), n.enableSelect);
  PutBool(o.Key("disableClick"), n.disableClick);
  Put(o.Key("defaultColor"), n.defaultColor);
  Put(o.Key("outlineSelectedColor"), n.outlineSelectedColor);
  Put(o.Key("outlineHoverColor"), n.outlineHoverColor);
  std::string& ports = o.Key("serializablePorts");
  ports += '[';
  for (std::size_t i = 0; i < n.serializablePorts.size(); ++i) {
    if (i) ports += ',';
    Put(ports, n.serializablePorts[i]);
  }
  ports += ']';
}

void Put(std::string& out, const SerializableConnection& c) {
  Object o(out);
  PutText(o.Key("id"), c.id);
  PutText(o.Key("sID"), c.sID);
  PutInt(o.Key("port0InstanceID"), c.port0InstanceID);
  PutInt(o.Key("port1InstanceID"), c.port1InstanceID);
  PutText(o.Key("port0SID"), c.port0SID);
  PutText(o.Key("port1SID"), c.port1SID);
  Put(o.Key("selectedColor"), c.selectedColor);
  Put(o.Key("hoverColor"), c.hoverColor);
  Put(o.Key("defaultColor"), c.defaultColor);
  PutInt(o.Key("curveStyle"), static_cast<int>(c.curveStyle));
  PutText(o.Key("label"), c.label);
  Put(o.Key("line"), c.line);
  PutBool(o.Key("enableDrag"), c.enableDrag);
  PutBool(o.Key("enableHover"), c.enableHover);
  PutBool(o.Key("enableSelect"), c.enableSelect);
  PutBool(o.Key("disableClick"), c.disableClick);
}

void Put(std::string& out, const SerializableGraph& g) {
  Object o(out);
  std::string& nodes = o.Key("serializableNodes");
  nodes += '[';
  for (std::size_t i = 0; i < g.serializableNodes.size(); ++i) {
    if (i) nodes += ',';
    Put(nodes, g.serializableNodes[i]);
  }
  nodes += ']';
  std::string& connections = o.Key("serializableConnections");
  connections += '[';
  for (std::size_t i = 0; i < g.serializableConnections.size(); ++i) {
    if (i) connections += ',';
    Put(connections, g.serializableConnections[i]);
  }
  connections += ']';
}

// A little more than a node, a port, a connection and a line point take (about 560, 890, 990
// and 24 bytes on the story chart), so a large graph's text is built in one buffer.
std::size_t Estimate(const SerializableGraph& g) {
  std::size_t bytes = 64 + 600 * g.serializableNodes.size() + 1050 * g.serializableConnections.size();
  for (const SerializableNode& n : g.serializableNodes) bytes += 950 * n.serializablePorts.size();
  for (const SerializableConnection& c : g.serializableConnections) bytes += 28 * c.line.Points().size();
  return bytes;
}
template <typename R>
std::size_t Estimate(const R&) {
  return 1024;
}

template <typename R>
std::string WriteRecord(const R& record) {
  std::string out;
  out.reserve(Estimate(record));
  Put(out, record);
  return out;
}

// --- reading: each member type-checked; missing members keep their defaults ---

void Take(const Cursor& c, std::string_view name, float& out) {
  if (auto m = c.Find(name)) out = m->AsFloat<float>();
}
void Take(const Cursor& c, std::string_view name, bool& out) {
  if (auto m = c.Find(name)) out = m->AsBool();
}
void Take(const Cursor& c, std::string_view name, int& out) {
  if (auto m = c.Find(name)) out = m->AsInt<int>();
}
void Take(const Cursor& c, std::string_view name, std::uint64_t& out) {
  if (auto m = c.Find(name)) out = m->AsInt<std::uint64_t>();
}
void Take(const Cursor& c, std::string_view name, std::string& out) {
  if (auto m = c.Find(name)) out = m->AsString();
}
template <typename E>
void TakeEnum(const Cursor& c, std::string_view name, E& out, int max) {
  if (auto m = c.Find(name)) out = static_cast<E>(m->AsInt<int>(0, max));
}
void Take(const Cursor& c, std::string_view name, Engine::Color& out) {
  if (auto m = c.Find(name)) {
    m->ExpectObject();
    Take(*m, "r", out.r);
    Take(*m, "g", out.g);
    Take(*m, "b", out.b);
    Take(*m, "a", out.a);
  }
}
void Read(const Cursor& c, Engine::Vector2& out) {
  c.ExpectObject();
  Take(c, "x", out.x);
  Take(c, "y", out.y);
}
void Take(const Cursor& c, std::string_view name, Engine::Vector2& out) {
  if (auto m = c.Find(name)) Read(*m, out);
}
void Take(const Cursor& c, std::string_view name, Engine::Vector3& out) {
  if (auto m = c.Find(name)) {
    m->ExpectObject();
    Take(*m, "x", out.x);
    Take(*m, "y", out.y);
    Take(*m, "z", out.z);
  }
}

void Take(const Cursor& c, std::string_view name, SerializableRectTransform& out) {
  auto m = c.Find(name);
  if (!m) return;
  m->ExpectObject();
  Take(*m, "position", out.position);
  Take(*m, "localPosition", out.localPosition);
  Take(*m, "anchorMin", out.anchorMin);
  Take(*m, "anchorMax", out.anchorMax);
  Take(*m, "sizeDelta", out.sizeDelta);
  Take(*m, "scale", out.scale);
}

void Take(const Cursor& c, std::string_view name, LineCap& out) {
  auto m = c.Find(name);
  if (!m) return;
  m->ExpectObject();
  Take(*m, "active", out.active);
  TakeEnum(*m, "shape", out.shape, 3);
  Take(*m, "size", out.size);
  Take(*m, "color", out.color);
  Take(*m, "angleOffset", out.angleOffset);
}

void Take(const Cursor& c, std::string_view name, LineAnimation& out) {
  auto m = c.Find(name);
  if (!m) return;
  m->ExpectObject();
  Take(*m, "isActive", out.isActive);
  Take(*m, "pointsDistance", out.pointsDistance);
  Take(*m, "size", out.size);
  Take(*m, "color", out.color);
  TakeEnum(*m, "shape", out.shape, 3);
  Take(*m, "speed", out.speed);
}

void Take(const Cursor& c, std::string_view name, Line& out) {
  auto m = c.Find(name);
  if (!m) return;
  m->ExpectObject();
  Take(*m, "capStart", out.capStart);
  Take(*m, "capEnd", out.capEnd);
  Take(*m, "startWidth", out.startWidth);
  Take(*m, "endWidth", out.endWidth);
  Take(*m, "dashDistance", out.dashDistance);
  Take(*m, "color", out.color);
  if (auto points = m->Find("points")) {
    std::vector<Engine::Vector2> read;
    read.reserve(points->ExpectArray().Size());
    for (auto p : points->Elements()) Read(p, read.emplace_back());
    out.SetPoints(std::move(read));
  }
  TakeEnum(*m, "lineStyle", out.lineStyle, 2);
  TakeEnum(*m, "uvMode", out.uvMode, 1);
  TakeEnum(*m, "drawMode", out.drawMode, 3);
  Take(*m, "tileScale", out.tileScale);
  float length = 0;  // derived from the points; only checked
  Take(*m, "length", length);
  Take(*m, "animation", out.animation);
}

void Read(const Cursor& c, SerializablePort& out) {
  c.ExpectObject();
  Take(c, "serializableRectTransform", out.serializableRectTransform);
  Take(c, "id", out.id);
  Take(c, "sID", out.sID);
  TakeEnum(c, "polarity", out.polarity, 2);
  Take(c, "maxConnections", out.maxConnections);
  Take(c, "iconColorDefault", out.iconColorDefault);
  Take(c, "iconColorHover", out.iconColorHover);
  Take(c, "iconColorSelected", out.iconColorSelected);
  Take(c, "iconColorConnected", out.iconColorConnected);
  Take(c, "enableDrag", out.enableDrag);
  Take(c, "enableHover", out.enableHover);
  Take(c, "disableClick", out.disableClick);
  Take(c, "controlPointSerializableRectTransform", out.controlPointSerializableRectTransform);
  Take(c, "nodeInstanceID", out.nodeInstanceID);
  Take(c, "nodeSID", out.nodeSID);
}

void Read(const Cursor& c, SerializableNode& out) {
  c.ExpectObject();
  Take(c, "serializableRectTransform", out.serializableRectTransform);
  Take(c, "id", out.id);
  Take(c, "sID", out.sID);
  Take(c, "enableSelfConnection", out.enableSelfConnection);
  Take(c, "enableDrag", out.enableDrag);
  Take(c, "enableHover", out.enableHover);
  Take(c, "enableSelect", out.enableSelect);
  Take(c, "disableClick", out.disableClick);
  Take(c, "defaultColor", out.defaultColor);
  Take(c, "outlineSelectedColor", out.outlineSelectedColor);
  Take(c, "outlineHoverColor", out.outlineHoverColor);
  if (auto ports = c.Find("serializablePorts")) {
    out.serializablePorts.reserve(ports->ExpectArray().Size());
    for (auto p : ports->Elements()) Read(p, out.serializablePorts.emplace_back());
  }
}

void Read(const Cursor& c, SerializableConnection& out) {
  c.ExpectObject();
  Take(c, "id", out.id);
  Take(c, "sID", out.sID);
  Take(c, "port0InstanceID", out.port0InstanceID);
  Take(c, "port1InstanceID", out.port1InstanceID);
  Take(c, "port0SID", out.port0SID);
  Take(c, "port1SID", out.port1SID);
  Take(c, "selectedColor", out.selectedColor);
  Take(c, "hoverColor", out.hoverColor);
  Take(c, "defaultColor", out.defaultColor);
  TakeEnum(c, "curveStyle", out.curveStyle, 3);
  Take(c, "label", out.label);
  Take(c, "line", out.line);
  Take(c, "enableDrag", out.enableDrag);
  Take(c, "enableHover", out.enableHover);
  Take(c, "enableSelect", out.enableSelect);
  Take(c, "disableClick", out.disableClick);
}

void Read(const Cursor& c, SerializableGraph& out) {
  c.ExpectObject();
  if (auto nodes = c.Find("serializableNodes")) {
    out.serializableNodes.reserve(nodes->ExpectArray().Size());
    for (auto n : nodes->Elements()) Read(n, out.serializableNodes.emplace_back());
  }
  if (auto connections = c.Find("serializableConnections")) {
    out.serializableConnections.reserve(connections->ExpectArray().Size());
    for (auto n : connections->Elements()) Read(n, out.serializableConnections.emplace_back());
  }
}

template <typename R>
R ReadRecord(std::string_view text, std::string_view fileName) {
  if (text.size() > MaxTextBytes)
    throw ReadError(fmt::format("{}: {} bytes, more than the {} MiB a graph text may hold", fileName, text.size(),
                                MaxTextBytes >> 20));
  Engine::Json::Tape tape = Engine::Json::Tape::Parse(text, fileName);
  R record;
  try {
    Read(Cursor(tape), record);
  } catch (const ReadError& e) {
    throw ReadError(fmt::format("{}: {}", fileName, e.what()));
  }
  return record;
}

}  // namespace

std::string Write(const SerializableGraph& graph) { return WriteRecord(graph); }
std::string Write(const SerializableNode& node) { return WriteRecord(node); }
std::string Write(const SerializablePort& port) { return WriteRecord(port); }
std::string Write(const SerializableConnection& connection) { return WriteRecord(connection); }

SerializableGraph ReadGraph(std::string_view text, std::string_view fileName) {
  return ReadRecord<SerializableGraph>(text, fileName);
}
SerializableNode ReadNode(std::string_view text, std::string_view fileName) {
  return ReadRecord<SerializableNode>(text, fileName);
}
SerializablePort ReadPort(std::string_view text, std::string_view fileName) {
  return ReadRecord<SerializablePort>(text, fileName);
}
SerializableConnection ReadConnection(std::string_view text, std::string_view fileName) {
  return ReadRecord<SerializableConnection>(text, fileName);
}

std::string_view PolarityName(PolarityType polarity) {
  switch (polarity) {
    case PolarityType::In: return "_in";
    case PolarityType::Out: return "_out";
    case PolarityType::All: return "_all";
  }
  return "?";
}

}  // namespace Halfday::Graph::GraphJson
