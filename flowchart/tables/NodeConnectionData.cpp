/*
 * Reads one table record strictly: a field other than Name and Group fails, and so does a missing
 * or empty Name.
 */
#include "flowchart/tables/NodeConnectionData.h"

namespace Halfday {

NodeConnectionData ReadNodeConnectionData(const Engine::Json::Cursor& c) {
  c.ExpectObject();
  NodeConnectionData record;
  for (auto [name, member] : c.Members()) {
    if (name == "Name") {
      record.Name = member.AsString();
    } else if (name == "Group") {
      // A null group counts as left out and stays empty.
      if (member.IsNull()) continue;
      for (auto entry : member.Elements()) record.Group.push_back(entry.AsString());
    } else {
      member.Fail("unknown field");
    }
  }
  if (record.Name.empty()) c.Fail("a record needs a Name");
  return record;
}

}  // namespace Halfday
