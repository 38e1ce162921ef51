#pragma once
// One record of a node table: a scene node (its name is the scene's, and the node's id) and the
// scenes grouped under it. Read by field name: {"Name": "...", "Group": ["...", ...]}, the
// group optional.
#include "engine/kernel/ComponentRegistry.h"

#include <memory>
#include <string>
#include <vector>

namespace Halfday {

struct NodeConnectionData {
  std::string Name;
  std::vector<std::string> Group;
  friend bool operator==(const NodeConnectionData&, const NodeConnectionData&) = default;
};

using NodeConnectionList = std::vector<NodeConnectionData>;

// Throws Json::ReadError naming the element.
NodeConnectionData ReadNodeConnectionData(const Engine::Json::Cursor& c);

}  // namespace Halfday
