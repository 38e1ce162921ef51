/*
 * Loads a node table from its file and offers its lists under event keys. A row's place in
 * NodeEventFields is also its list's index in _lists, which ties loading, lookup by field and
 * merging together. Wake only loads; AllEvent and FindEvent have nothing to give until MergeEvent
 * has run. The list objects are made once and afterwards refilled in place, so entries merged
 * earlier see a reloaded table without another merge.
 */
#include "flowchart/tables/NodeTables.h"

#include "engine/files/FileSystem.h"
#include "engine/files/SafePath.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <algorithm>

namespace Halfday {

// A row gives the field name used in the table file, the event key, and whether NodeCollection and
// then TimelineCollection merge it. Moving a row changes its merge place. A new row needs
// NodeEventFieldCount raised with it: too many rows do not compile, while too few leave blank ones
// at the end.
const std::array<NodeEventField, NodeEventFieldCount>& NodeEventFields() {
  // Field order is merge order: the flowcharts walk AllEvent in it.
  static constexpr std::array<NodeEventField, NodeEventFieldCount> fields{{
      {"_teyraNodePrologueCheckPoint", "Checkpoint_Start", true, true},
      {"_teyraNodePrologue", "Teyra_Prologue_S1", true, true},
      {"_teyraNodeSubEvent", "Teyra_SubEvent_S1", true, true},
      {"_teyraNodeN1", "Teyra_Case1_N1_S1", true, true},
      {"_teyraNodeN2", "Teyra_Case1_N2_S1", true, true},
      {"_teyraNodeN3", "Teyra_Case1_N3_S1", true, true},
      {"_teyraNodeEvent1", "Teyra_Event1_S1", true, true},
      {"_teyraNodeEvent2", "Teyra_Event2_S1", true, true},
      {"_teyraNodeEvent3", "Teyra_Event3_S1", true, true},
      {"_teyraNodeEvent4", "Teyra_Event4_S1", true, true},
      {"_teyraNodeDate", "Teyra_Date_S1", true, true},
      {"_teyraNodeEnding", "", false, false},
      {"_volmarinNodeIntro", "Volmarin_Intro_D1_S1", true, true},
      {"_volmarinNodeSubEvent", "Volmarin_SubEvent1_S1", true, true},
      {"_volmarinNodeN1", "Volmarin_Case4_N1_S1", true, true},
      {"_volmarinNodeN2", "Volmarin_Case4_N2_S1", true, true},
      {"_volmarinNodeN3", "Volmarin_Case4_N3_S1", true, true},
      {"_volmarinNodeEvent1", "Volmarin_Event1_S1", true, true},
      {"_volmarinNodeEvent2", "Volmarin_Event2_S1", true, true},
      {"_volmarinNodeEvent3", "Volmarin_Event3_S1", true, true},
      {"_volmarinNodeEvent4", "Volmarin_Event4_S1", true, true},
      {"_volmarinNodeDate", "Volmarin_Date_S1", true, true},
      {"_volmarinNodeEnding", "Volmarin_Ending_Bad", true, true},
      {"_mainNodeIntro", "Main_Intro_S1", true, true},
      {"_mainNodeSubEvent", "Main_SubEvent_S1", true, true},
      {"_mainNodeN1", "Main_N1_S1", true, true},
      {"_mainNodeN2", "Main_N2_S1", true, true},
      {"_mainNodeN3", "Main_N3_S1", true, true},
      {"_mainNodeEvent1", "Main_Event1_S1", true, true},
      {"_mainNodeEvent2", "Main_Event2_S1", true, true},
      {"_mainNodeEvent3", "Main_Event3_S1", true, true},
      {"_mainNodeEvent4", "Main_Event4_S1", true, true},
      {"_mainNodeDate", "Main_Date_S1", true, true},
      {"_mainNodeEnding", "Main_Ending_Bad", true, true},
      {"_ossicNodeIntro", "Ossic_Intro_S1", true, true},
      {"_ossicNodeSubEvent", "Ossic_SubEvent_S1", true, true},
      {"_ossicNodeN1", "Ossic_N1_S1", true, true},
      {"_ossicNodeN2", "Ossic_N2_S1", true, true},
      {"_ossicNodeN3", "Ossic_N3_S1", true, true},
      {"_ossicNodeEvent1", "Ossic_Event1_S1", true, true},
      {"_ossicNodeEvent2", "Ossic_Event2_S1", true, true},
      {"_ossicNodeEvent3", "Ossic_Event3_S1", true, true},
      {"_ossicNodeEvent4", "Ossic_Event4_S1", true, true},
      {"_ossicNodeDate", "Ossic_Date_S1", true, true},
      {"_ossicNodeEnding", "Ossic_Ending_Bad", false, true},
      {"_mirevaNodeIntro", "Mireva_Intro_S1", true, true},
      {"_mirevaNodeSubEvent", "Mireva_SubEvent_S1", true, true},
      {"_mirevaNodeN1", "Mireva_N1_S1", true, true},
      {"_mirevaNodeN2", "Mireva_N2_S1", true, true},
      {"_mirevaNodeN3", "Mireva_N3_S1", true, true},
      {"_mirevaNodeEvent1", "Mireva_Event1_S1", true, true},
      {"_mirevaNodeEvent2", "Mireva_Event2_S1", true, true},
      {"_mirevaNodeEvent3", "Mireva_Event3_S1", true, true},
      {"_mirevaNodeEvent4", "Mireva_Event4_S1", true, true},
      {"_mirevaNodeDate", "Mireva_Date_S1", true, true},
      {"_mirevaNodeEnding", "Mireva_Ending_Bad", true, true},
      {"_daskaNodeEvent1", "Daska_Event1_S1", true, true},
      {"_daskaNodeEvent2", "Daska_Event2_S1", true, true},
      {"_daskaNodeEvent3", "Daska_Event3_S1", true, true},
      {"_daskaNodeEvent4", "", false, false},
      {"_daskaNodeDate", "Daska_Date_S1", true, true},
      {"_daskaNodeEnding", "Daska_Ending_Bad", true, true},
  }};
  return fields;
}

namespace {
// An unknown name gives the array's size, 62, one past the last index. List's range check turns
// that into null.
std::size_t FieldIndex(std::string_view field) {
  const auto& fields = NodeEventFields();
  auto it = std::find_if(fields.begin(), fields.end(), [&](const NodeEventField& f) { return f.Field == field; });
  return static_cast<std::size_t>(it - fields.begin());
}
}  // namespace

NodeTable::NodeTable() {
  _lists.reserve(NodeEventFieldCount);
  // Each pass makes a separate list object, so no two fields share one and _lists holds no null.
  for (std::size_t i = 0; i < NodeEventFieldCount; ++i) _lists.push_back(std::make_shared<NodeConnectionList>());
}

void NodeTable::MergeEvent() {
  // Starting from empty keeps a repeated merge from adding a key twice. The lists themselves
  // survive, because _lists also holds them. A node collection ends with 59 entries and a timeline
  // collection with 60.
  _allEvent.clear();
  const auto& fields = NodeEventFields();
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (Merges(fields[i])) _allEvent.emplace_back(std::string(fields[i].Key), _lists[i]);
}

// The table keeps ownership of the returned list. The pointer stays good across merges and loads
// for as long as the table lives, but a load replaces the records inside, so pointers to single
// records must not be kept over one.
NodeConnectionList* NodeTable::FindEvent(std::string_view key) const {
  auto it = std::find_if(_allEvent.begin(), _allEvent.end(), [&](const auto& entry) { return entry.first == key; });
  return it == _allEvent.end() ? nullptr : it->second.get();
}

// Works by field name without a merge, and also reaches the lists that no table merges, such as
// "_teyraNodeEnding".
NodeConnectionList* NodeTable::List(std::string_view field) const {
  const std::size_t index = FieldIndex(field);
  return index < _lists.size() ? _lists[index].get() : nullptr;
}

bool NodeTable::LoadTable(const std::filesystem::path& file) {
  // Cleared in place: AllEvent and the flowcharts hold these list objects.
  for (auto& list : _lists) list->clear();
  const std::string name = file.string();
  std::string text, error;
  if (!Engine::Files::ReadText(file, text, &error)) {
    Engine::Log::Error("Node table {}: not read: {}", name, error);
    return false;
  }
  try {
    const auto document = Engine::Json::Parse(text, name);
    Engine::Json::Cursor root(document);
    root.ExpectObject();
    for (auto [field, records] : root.Members()) {
      NodeConnectionList* list = List(field);
      if (!list) {
        // A name outside the 62 costs only its own entry; the loop goes on with the next.
        Engine::Log::Error("Node table {}: unknown list '{}', skipped", name, field);
        continue;
      }
      // This inner try limits a bad record to its own list. Text that does not parse, or a root
      // that is no object, reaches the outer catch instead and fails the whole load.
      try {
        // Records are gathered on the side and moved in once all are read. If the third of five is
        // bad, the list stays empty rather than holding the first two. The move assigns into the
        // existing object, so its other holders see the new records.
        NodeConnectionList read;
        for (auto record : records.Elements()) read.push_back(ReadNodeConnectionData(record));
        *list = std::move(read);
      } catch (const Engine::Json::ReadError& e) {
        Engine::Log::Error("Node table {}: {}; the list '{}' is skipped", name, e.what(), field);
      }
    }
  } catch (const Engine::Json::ReadError& e) {
    Engine::Log::Error("Node table {}: {}", name, e.what());
    return false;
  }
  // Also reached when single lists were skipped, so true means that the file was read and parsed,
  // not that every list was filled.
  return true;
}

void NodeTable::Wake() {
  // A table with no file named keeps its empty lists, and nothing is logged.
  if (_tableFile.empty()) return;
  const auto assets = Engine::Runtime::Current().App().AssetsPath();
  std::string reason;
  // The file must resolve to a place inside the assets folder; otherwise the reason is logged and
  // nothing is loaded.
  auto file = Engine::Files::ResolveInside(assets, _tableFile, &reason);
  if (!file) {
    Engine::Log::Error("Node table '{}' of {} refused: {}", _tableFile, Owner().Name(), reason);
    return;
  }
  // The result can be dropped here because LoadTable logs its own failures.
  LoadTable(*file);
}

}  // namespace Halfday
