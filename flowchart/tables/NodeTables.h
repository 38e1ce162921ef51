#pragma once
// The flowchart's two node tables. Each holds the story's 62 event lists, named by their field
// and read from one table file (an object of field name to list of records); MergeEvent puts
// the lists, in their fixed order, under the event keys the flowcharts look them up by.
// NodeCollection says which nodes the play-through chart makes for an event; TimelineCollection
// which scenes may follow a scene. Both merge the same 59 keys; only the timeline table also
// merges "Ossic_Ending_Bad", and neither merges "_teyraNodeEnding" or "_daskaNodeEvent4".
#include "flowchart/tables/NodeConnectionData.h"

#include "engine/kernel/ComponentRegistry.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Halfday {

// One of the 62 lists: its field name, its event key (empty when it is merged by neither) and
// which table merges it.
struct NodeEventField {
  std::string_view Field;
  std::string_view Key;
  bool InNodeCollection = false;
  bool InTimelineCollection = false;
};
inline constexpr std::size_t NodeEventFieldCount = 62;
const std::array<NodeEventField, NodeEventFieldCount>& NodeEventFields();

class NodeTable : public Engine::Component {
 public:
  // Key to the list itself (shared with the table, not a copy), in merge order.
  using EventMap = std::vector<std::pair<std::string, std::shared_ptr<NodeConnectionList>>>;

  template <typename T>
  static void DescribeTableFields(Engine::FieldList<T>& f) {
    f.Add("_tableFile", &NodeTable::_tableFile);
  }

  // Empties AllEvent, then adds this table's lists under their keys, in field order.
  void MergeEvent();
  const EventMap& AllEvent() const { return _allEvent; }
  // The merged list of an event key; null when AllEvent has no such key.
  NodeConnectionList* FindEvent(std::string_view key) const;

  // The list of a field ("_teyraNodeN1"); null for a name that is none of the 62.
  NodeConnectionList* List(std::string_view field) const;
  // Replaces every list with the file's (lists it does not name become empty). An unknown field
  // or a bad record is logged with the file and the entry and skipped; a file that cannot be
  // read or parsed is logged and leaves every list empty (false).
  bool LoadTable(const std::filesystem::path& file);

  // Relative to the assets folder; read when the component wakes.
  std::string _tableFile;

 protected:
  NodeTable();
  virtual bool Merges(const NodeEventField& field) const = 0;
  void Wake() override;

 private:
  std::vector<std::shared_ptr<NodeConnectionList>> _lists;  // one per NodeEventFields() entry
  EventMap _allEvent;
};

class NodeCollection : public NodeTable {
  HALFDAY_COMPONENT(NodeCollection, "Halfday::NodeCollection")

 public:
  static void DescribeFields(Engine::FieldList<NodeCollection>& f) { DescribeTableFields(f); }

 protected:
  bool Merges(const NodeEventField& field) const override { return field.InNodeCollection; }
};

class TimelineCollection : public NodeTable {
  HALFDAY_COMPONENT(TimelineCollection, "Halfday::TimelineCollection")

 public:
  static void DescribeFields(Engine::FieldList<TimelineCollection>& f) { DescribeTableFields(f); }

 protected:
  bool Merges(const NodeEventField& field) const override { return field.InTimelineCollection; }
};

}  // namespace Halfday
