/*
 * Sets save slots in a template by editing its text in place. ReadCSV fills a dictionary of id
 * parts and slot texts; UpdateSaveSlot reads the template as spans, collects its nodes, lets each
 * id part choose a slot for the nodes it matches, and turns the choices into text edits. Nodes and
 * maps refer to controllers by pointers into the span tree, so the tree must stay alive and
 * unmoved until the edits are built.
 */
#include "authoring/data/NodeUpdateSaveSlot.h"

#include "authoring/common/CsvText.h"
#include "authoring/data/JsonSpans.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <map>

namespace Halfday {

namespace {

constexpr std::string_view kNode = "Halfday.Graph.Node";
constexpr std::string_view kController = "Halfday::TimelineNodeController";

struct FoundNode {
  std::string Id;
  std::string ObjectName;
  const JsonSpan* Controller = nullptr;  // the component object, or null
};

// Returns the first component of the type, or null when the object has none or no component list.
const JsonSpan* ComponentOf(const JsonSpan& object, std::string_view type) {
  const auto* components = object.Member("components");
  if (!components) return nullptr;
  for (const auto& component : components->Elements) {
    const auto* t = component.Member("type");
    if (t && t->Text == type) return &component;
  }
  return nullptr;
}

// Walks depth first, a parent before its children. Objects without a node component are not
// collected, but their children are still searched.
void CollectNodes(const JsonSpan& objects, std::vector<FoundNode>& nodes) {
  for (const auto& object : objects.Elements) {
    const auto* name = object.Member("name");
    if (const auto* node = ComponentOf(object, kNode)) {
      FoundNode found{name ? name->Text : "", name ? name->Text : "", ComponentOf(object, kController)};
      // The id starts out as the object's name; a string "_id" replaces it, even an empty one,
      // while an "_id" of another kind is ignored.
      if (const auto* fields = node->Member("fields"))
        if (const auto* id = fields->Member("_id"); id && id->Kind == '"') found.Id = id->Text;
      nodes.push_back(std::move(found));
    }
    if (const auto* children = object.Member("children")) CollectNodes(*children, nodes);
  }
}

}  // namespace

// Adds to what earlier calls read, since the dictionary is not cleared.
void NodeUpdateSaveSlot::ReadCSV(std::string_view text) {
  const auto lines = Csv::SplitAt(text, '\n');
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto fields = Csv::SplitAt(lines[i], ',');
    if (fields.size() < 2) continue;
    auto it = std::find_if(dataDictionary.begin(), dataDictionary.end(), [&](const auto& e) { return e.first == fields[0]; });
    if (it == dataDictionary.end()) dataDictionary.emplace_back(fields[0], fields[1]);
    else it->second = fields[1];
  }
}

std::string NodeUpdateSaveSlot::UpdateSaveSlot(const std::string& templateText) {
  _report.Log("UpdateSaveSlot");
  const JsonSpan root = ReadJsonSpans(templateText);
  std::vector<FoundNode> nodes;
  if (const auto* objects = root.Member("objects")) CollectNodes(*objects, nodes);

  std::map<const JsonSpan*, int> slots;                    // the last slot set per controller
  std::map<const JsonSpan*, std::vector<std::string>> matchedBy;
  for (const auto& [idPart, slotText] : dataDictionary) {
    for (const auto& node : nodes) {
      // The part may stand anywhere in the id, so "node1" also matches "node12".
      if (node.Id.find(idPart) == std::string::npos) continue;
      if (!node.Controller) {
        _report.Line(ToolColor::Red, "not contain nodecontroller " + node.ObjectName);
        continue;
      }
      // Text that is no whole number, or one outside the 32-bit range, is reported in red and the
      // node gets slot 0. The range check comes before the narrowing to int below.
      auto slot = Csv::ParseWhole(slotText);
      if (!slot || *slot < INT32_MIN || *slot > INT32_MAX) {
        _report.Line(ToolColor::Red, "Node " + idPart + " is invalid " + slotText);
        slot = 0;
      }
      // Parts are applied in dictionary order and a later match overwrites an earlier one. An id
      // that recurs in the CSV keeps its first place in that order, with its new value.
      slots[node.Controller] = int(*slot);
      matchedBy[node.Controller].push_back(idPart);
    }
  }
  for (const auto& node : nodes) {
    auto it = matchedBy.find(node.Controller);
    if (node.Controller && it != matchedBy.end() && it->second.size() > 1)
      _report.Warning(fmt::format("node '{}' matches {} id parts ({}); the last one, '{}', sets its slot", node.Id,
                                  it->second.size(), fmt::join(it->second, ", "), it->second.back()));
  }

  // Replacements from the end of the text, so earlier positions stay valid.
  std::vector<std::pair<std::pair<std::size_t, std::size_t>, std::string>> edits;
  for (const auto& [controller, slot] : slots) {
    const auto* fields = controller->Member("fields");
    if (!fields || fields->Kind != '{') {
      // End - 1 is the component's closing brace, so the new member lands just before it. The
      // leading comma fits because the controller was found by its "type" member and so is not
      // empty.
      edits.push_back({{controller->End - 1, controller->End - 1}, fmt::format(", \"fields\": {{\"_gameSlot\": {}}}", slot)});
    } else if (const auto* value = fields->Member("_gameSlot")) {
      // Only the value's own bytes are replaced. Writing 12 over 3 makes the text one byte longer
      // and shifts everything behind it, which is why the order of the edits matters.
      edits.push_back({{value->Begin, value->End}, std::to_string(slot)});
    } else {
      // Inserts before the closing brace of "fields", with a comma only if other members precede
      // it: {} becomes {"_gameSlot": 3}.
      edits.push_back({{fields->End - 1, fields->End - 1},
                       fmt::format("{}\"_gameSlot\": {}", fields->Members.empty() ? "" : ", ", slot)});
    }
  }
  // The slots map is ordered by pointer, not by place in the text, so the edits need their own
  // sort.
  std::sort(edits.begin(), edits.end(), [](const auto& a, const auto& b) { return a.first.first > b.first.first; });
  std::string text = templateText;
  for (const auto& [range, replacement] : edits) text.replace(range.first, range.second - range.first, replacement);
  return text;
}

}  // namespace Halfday
