#pragma once
// Save-slot numbers from a CSV (node id part, slot) into the flowchart nodes of a hand-laid
// template file: every node whose id contains the part gets the slot as its controller's
// _gameSlot. Only those values change in the file. A node's id is its node component's "_id",
// else its object's name (what the nodes are named after in play).
#include "authoring/common/ToolReport.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Halfday {

class NodeUpdateSaveSlot {
 public:
  explicit NodeUpdateSaveSlot(ToolReport& report) : _report(report) {}

  // Header skipped; lines with two fields or more; a later line for an id replaces the value.
  void ReadCSV(std::string_view text);
  // The template text with the slots set; throws std::runtime_error when the text is no JSON.
  std::string UpdateSaveSlot(const std::string& templateText);

  const std::vector<std::pair<std::string, std::string>>& DataDictionary() const { return dataDictionary; }

 private:
  ToolReport& _report;
  std::vector<std::pair<std::string, std::string>> dataDictionary;
};

}  // namespace Halfday
