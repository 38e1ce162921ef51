/*
 * Converts graph records to JSON text and back. Writing goes from a Write overload through
 * WriteRecord to the Put overloads, which append to one JsonText as they descend into nested
 * records. Reading goes from a ReadGraph, ReadNode, ReadPort or ReadConnection call through
 * ReadRecord, which limits the size, parses a tape and lets the Read and Take overloads fill a
 * default-made record. The two sides share no table of names, so a member added to a Put needs its
 * counterpart in the matching Read or Take.
 */
#include "flowchart/graph/GraphJson.h"

#include "flowchart/graph/JsonText.h"

#include "engine/kernel/JsonTape.h"

#include <fmt/format.h>

namespace Halfday::Graph::GraphJson {

using Cursor = Engine::Json::TapeCursor;
using Engine::Json::ReadError;

namespace {

// --- writing: straight into the text, keys in declaration order ---

// An object in the text; keys are the records' own names, so they need no escaping.
class Object {
 public:
  // The braces are tied to the scope: the destructor closes the object when the Put that opened it
  // returns, so nested objects close in the right order.
  explicit Object(JsonText& out) : _out(out) { _out.Char('{'); }
  ~Object() { _out.Char('}'); }
  // A copy would write a second closing brace.
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  // Returns the text itself, so that the value is appended straight after its key. Exactly one
  // value has to follow before the next Key call.
  JsonText& Key(std::string_view key) {
    _out.Key(key, _first);
    _first = false;
    return _out;
  }

 private:
  JsonText& _out;
  // Tells JsonText::Key whether this is the object's first member.
  bool _first = true;
};

// Channels are named members here, where scene data read by GraphFieldCodecs uses an array of four
// numbers.
void Put(JsonText& out, Engine::Color c) {
  Object o(out);
  o.Key("r").Float(c.r);
  o.Key("g").Float(c.g);
  o.Key("b").Float(c.b);
  o.Key("a").Float(c.a);
}

// Serves line points too, through PutArray, so a point is written as an object with x and y.
void Put(JsonText& out, Engine::Vector2 v) {
  Object o(out);
  o.Key("x").Float(v.x);
  o.Key("y").Float(v.y);
}

void Put(JsonText& out, Engine::Vector3 v) {
  Object o(out);
  o.Key("x").Float(v.x);
  o.Key("y").Float(v.y);
  o.Key("z").Float(v.z);
}

// Enumerations go out as their numbers, which TakeEnum reads back; their names do not appear in
// the text.
template <typename E>
void PutEnum(JsonText& out, E value) {
  out.Int(static_cast<int>(value));
}

// Declared ahead of PutArray because its call to Put is looked up where the template is defined.
// Argument-dependent lookup does not reach into this unnamed namespace, so overloads that come
// later would not be found.
void Put(JsonText& out, const SerializablePort& p);
void Put(JsonText& out, const SerializableNode& n);
void Put(JsonText& out, const SerializableConnection& c);

template <typename T>
void PutArray(JsonText& out, const std::vector<T>& items) {
  out.Char('[');
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The comma goes before each item except the first: no items give [], two give [a,b].
    if (i) out.Char(',');
    Put(out, items[i]);
  }
  out.Char(']');
}

void Put(JsonText& out, const SerializableRectTransform& r) {
  Object o(out);
  // Key runs while the arguments are evaluated, so the name is in the text before the body of the
  // inner Put writes the value. The same pattern carries all nested records below.
  Put(o.Key("position"), r.position);
  Put(o.Key("localPosition"), r.localPosition);
  Put(o.Key("anchorMin"), r.anchorMin);
  Put(o.Key("anchorMax"), r.anchorMax);
  Put(o.Key("sizeDelta"), r.sizeDelta);
  Put(o.Key("scale"), r.scale);
}

void Put(JsonText& out, const LineCap& cap) {
  Object o(out);
  o.Key("active").Bool(cap.active);
  PutEnum(o.Key("shape"), cap.shape);
  o.Key("size").Float(cap.size);
  Put(o.Key("color"), cap.color);
  o.Key("angleOffset").Float(cap.angleOffset);
}

void Put(JsonText& out, const LineAnimation& a) {
  Object o(out);
  o.Key("isActive").Bool(a.isActive);
  o.Key("pointsDistance").Float(a.pointsDistance);
  o.Key("size").Float(a.size);
  Put(o.Key("color"), a.color);
  PutEnum(o.Key("shape"), a.shape);
  o.Key("speed").Float(a.speed);
}

void Put(JsonText& out, const Line& line) {
  Object o(out);
  Put(o.Key("capStart"), line.capStart);
  Put(o.Key("capEnd"), line.capEnd);
  o.Key("startWidth").Float(line.startWidth);
  o.Key("endWidth").Float(line.endWidth);
  o.Key("dashDistance").Float(line.dashDistance);
  Put(o.Key("color"), line.color);
  PutArray(o.Key("points"), line.Points());
  PutEnum(o.Key("lineStyle"), line.lineStyle);
  PutEnum(o.Key("uvMode"), line.uvMode);
  PutEnum(o.Key("drawMode"), line.drawMode);
  o.Key("tileScale").Float(line.tileScale);
  // Written for whoever reads the text; the Take for Line checks its type and then drops it.
  o.Key("length").Float(line.Length());
  Put(o.Key("animation"), line.animation);
}

void Put(JsonText& out, const SerializablePort& p) {
  Object o(out);
  Put(o.Key("serializableRectTransform"), p.serializableRectTransform);
  o.Key("id").String(p.id);
  o.Key("sID").String(p.sID);
  PutEnum(o.Key("polarity"), p.polarity);
  o.Key("maxConnections").Int(p.maxConnections);
  Put(o.Key("iconColorDefault"), p.iconColorDefault);
  Put(o.Key("iconColorHover"), p.iconColorHover);
  Put(o.Key("iconColorSelected"), p.iconColorSelected);
  Put(o.Key("iconColorConnected"), p.iconColorConnected);
  o.Key("enableDrag").Bool(p.enableDrag);
  o.Key("enableHover").Bool(p.enableHover);
  o.Key("disableClick").Bool(p.disableClick);
  Put(o.Key("controlPointSerializableRectTransform"), p.controlPointSerializableRectTransform);
  // Instance IDs are 64-bit unsigned numbers, hence UInt here and the std::uint64_t overload of
  // Take on the way back.
  o.Key("nodeInstanceID").UInt(p.nodeInstanceID);
  o.Key("nodeSID").String(p.nodeSID);
}

void Put(JsonText& out, const SerializableNode& n) {
  Object o(out);
  Put(o.Key("serializableRectTransform"), n.serializableRectTransform);
  o.Key("id").String(n.id);
  o.Key("sID").String(n.sID);
  o.Key("enableSelfConnection").Bool(n.enableSelfConnection);
  o.Key("enableDrag").Bool(n.enableDrag);
  o.Key("enableHover").Bool(n.enableHover);
  o.Key("enableSelect").Bool(n.enableSelect);
  o.Key("disableClick").Bool(n.disableClick);
  Put(o.Key("defaultColor"), n.defaultColor);
  Put(o.Key("outlineSelectedColor"), n.outlineSelectedColor);
  Put(o.Key("outlineHoverColor"), n.outlineHoverColor);
  // Ports are nested whole inside their node; a connection merely refers to them by instance ID
  // and SID.
  PutArray(o.Key("serializablePorts"), n.serializablePorts);
}

void Put(JsonText& out, const SerializableConnection& c) {
  Object o(out);
  o.Key("id").String(c.id);
  o.Key("sID").String(c.sID);
  o.Key("port0InstanceID").UInt(c.port0InstanceID);
  o.Key("port1InstanceID").UInt(c.port1InstanceID);
  o.Key("port0SID").String(c.port0SID);
  o.Key("port1SID").String(c.port1SID);
  Put(o.Key("selectedColor"), c.selectedColor);
  Put(o.Key("hoverColor"), c.hoverColor);
  Put(o.Key("defaultColor"), c.defaultColor);
  PutEnum(o.Key("curveStyle"), c.curveStyle);
  o.Key("label").String(c.label);
  Put(o.Key("line"), c.line);
  o.Key("enableDrag").Bool(c.enableDrag);
  o.Key("enableHover").Bool(c.enableHover);
  o.Key("enableSelect").Bool(c.enableSelect);
  o.Key("disableClick").Bool(c.disableClick);
}

void Put(JsonText& out, const SerializableGraph& g) {
  Object o(out);
  PutArray(o.Key("serializableNodes"), g.serializableNodes);
  PutArray(o.Key("serializableConnections"), g.serializableConnections);
}

// A little more than a node, a port, a connection and a line point take (about 560, 890, 990
// and 24 bytes on the story chart), so a large graph's text is built in one buffer.
std::size_t Estimate(const SerializableGraph& g) {
  // Ten nodes with two ports each and five connections with twenty points each come to 64 + 6000 +
  // 5250 = 11314, plus 19000 for the ports and 2800 for the points, 33114 bytes in all.
  std::size_t bytes = 64 + 600 * g.serializableNodes.size() + 1050 * g.serializableConnections.size();
  for (const SerializableNode& n : g.serializableNodes) bytes += 950 * n.serializablePorts.size();
  for (const SerializableConnection& c : g.serializableConnections) bytes += 28 * c.line.Points().size();
  return bytes;
}
// Single records get a flat size. For a SerializableGraph the overload above wins, because a
// non-template function is preferred when both match equally.
template <typename R>
std::size_t Estimate(const R&) {
  return 1024;
}

// Stands after the Put overloads so that the one for R is declared by the time it is called.
template <typename R>
std::string WriteRecord(const R& record) {
  JsonText out(Estimate(record));
  Put(out, record);
  return out.Take();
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
// Its own overload, since reading through int would refuse or cut IDs beyond the int range.
void Take(const Cursor& c, std::string_view name, std::uint64_t& out) {
  if (auto m = c.Find(name)) out = m->AsInt<std::uint64_t>();
}
void Take(const Cursor& c, std::string_view name, std::string& out) {
  if (auto m = c.Find(name)) out = m->AsString();
}
// The inclusive range 0 to max is tested before the cast, so an enumeration in a record read from
// text holds one of its declared values. With max 2, a polarity of 3 is refused.
template <typename E>
void TakeEnum(const Cursor& c, std::string_view name, E& out, int max) {
  if (auto m = c.Find(name)) out = static_cast<E>(m->AsInt<int>(0, max));
}
// Channels are optional one by one: {"r": 1} changes the red and keeps the other three. A value
// that is not an object is refused.
void Take(const Cursor& c, std::string_view name, Engine::Color& out) {
  if (auto m = c.Find(name)) {
    m->ExpectObject();
    Take(*m, "r", out.r);
    Take(*m, "g", out.g);
    Take(*m, "b", out.b);
    Take(*m, "a", out.a);
  }
}
// Read works on the value the cursor stands at, while Take first looks a member up by name. Array
// elements have no name, so points, ports, nodes and connections need a Read.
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

// An absent transform keeps all its defaults, and a present one may still leave out single
// members.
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
  // Without this member the line keeps the points it has; an empty array replaces them with none.
  if (auto points = m->Find("points")) {
    std::vector<Engine::Vector2> read;
    // ExpectArray refuses any other type before the size is used.
    read.reserve(points->ExpectArray().Size());
    // emplace_back returns the new element, so each point is filled in place. The reference is
    // used up before the next call, and growth of the vector cannot leave it dangling.
    for (auto p : points->Elements()) Read(p, read.emplace_back());
    out.SetPoints(std::move(read));
  }
  // The maxima are the highest values declared in GraphEnums.h and have to follow any addition
  // there.
  TakeEnum(*m, "lineStyle", out.lineStyle, 2);
  TakeEnum(*m, "uvMode", out.uvMode, 1);
  TakeEnum(*m, "drawMode", out.drawMode, 3);
  Take(*m, "tileScale", out.tileScale);
  float length = 0;  // derived from the points; only checked
  Take(*m, "length", length);
  Take(*m, "animation", out.animation);
}

// Also used for the ports nested in a node, so a port has the same form alone and inside a graph.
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
  // Ports are appended to what out holds, which counts on out being new; ReadRecord and the graph
  // reader both pass a freshly made node.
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

// Both lists are optional, so {} reads as an empty graph. Whether the connections' ports exist is
// not examined here; that takes the scene.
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

// Returns a complete record or throws ReadError. The record is local, so a caller does not see one
// that was filled halfway.
template <typename R>
R ReadRecord(std::string_view text, std::string_view fileName) {
  // Tested before parsing, so an oversized text costs no tape. A text of exactly MaxTextBytes
  // still passes. The shift turns bytes into MiB for the message, as 4194304 >> 20 is 4.
  if (text.size() > MaxTextBytes)
    throw ReadError(fmt::format("{}: {} bytes, more than the {} MiB a graph text may hold", fileName, text.size(),
                                MaxTextBytes >> 20));
  // Stays outside the try block: Parse is given the file name itself, and the prefix added below
  // is meant for faults found while reading members.
  Engine::Json::Tape tape = Engine::Json::Tape::Parse(text, fileName);
  R record;
  try {
    // The cursor reads from the tape, which therefore has to outlive this call; the record's
    // strings are std::string members of its own.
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

// The readers have distinct names because C++ cannot overload on the return type. It also lets
// ReadNode, ReadPort and ReadConnection be passed by name to ReadChecked in
// ElementSerializers.cpp.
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

// Gives the text used in messages about missing port templates. The "?" is reached by a number
// cast to PolarityType from outside 0 to 2, which PortSerializer::CheckTemplate sorts out before
// it calls this.
std::string_view PolarityName(PolarityType polarity) {
  switch (polarity) {
    case PolarityType::In: return "_in";
    case PolarityType::Out: return "_out";
    case PolarityType::All: return "_all";
  }
  return "?";
}

}  // namespace Halfday::Graph::GraphJson
