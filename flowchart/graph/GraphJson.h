#pragma once
// The JSON form of the graph records: one compact object, the records' fields as keys in
// declaration order, enumerations as integers, colours as {r, g, b, a}, vectors as {x, y} and
// {x, y, z}, every float as the shortest text that reads back to the same float.
//
// Reading takes the whole text and checks it before giving a record: its size (16 MiB at
// most), its syntax, every member's type, every enumeration in range. A missing member keeps
// its default and an unknown one is ignored. Any fault throws Engine::Json::ReadError
// "<file>: <element>: <what>" ("Saves/a.txt: serializableNodes[3].serializablePorts[1].polarity:
// 7 is out of range (0 to 2)").
#include "flowchart/graph/SerializableRecords.h"

#include "engine/kernel/JsonRead.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Halfday::Graph::GraphJson {

inline constexpr std::size_t MaxTextBytes = 16u << 20;

std::string Write(const SerializableGraph& graph);
std::string Write(const SerializableNode& node);
std::string Write(const SerializablePort& port);
std::string Write(const SerializableConnection& connection);

SerializableGraph ReadGraph(std::string_view text, std::string_view fileName);
SerializableNode ReadNode(std::string_view text, std::string_view fileName);
SerializablePort ReadPort(std::string_view text, std::string_view fileName);
SerializableConnection ReadConnection(std::string_view text, std::string_view fileName);

// "_in", "_out" or "_all", as errors name a polarity.
std::string_view PolarityName(PolarityType polarity);

}  // namespace Halfday::Graph::GraphJson
