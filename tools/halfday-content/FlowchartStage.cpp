/*
 * Turns flowchart.txt into the two flowchart table files, the route tables inside the story view
 * template, and a generated picture atlas for each scene prefix. ReadTables parses the whole file
 * first, checking scene names against those KnownScenes collects from the clip and slot sources.
 * Only if the build has no errors by then are the writers run, routes before tables and atlases.
 * The parsed lists point into the shared field list, whose element addresses serve both as
 * identity and as sort order.
 */
#include "tools/halfday-content/FlowchartStage.h"

#include "flowchart/tables/NodeTables.h"
#include "tools/halfday-content/HouseJson.h"
#include "tools/halfday-content/PngBytes.h"
#include "tools/halfday-content/SceneFieldEdit.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

namespace Tools::Content {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kSource = "flowchart.txt";
constexpr const char* kStoryTemplate = "templates/GameStoryView.json";
// The story flowchart's route tables, in the order the generator merges them.
constexpr const char* kRouteTables[] = {"_prologueConnection",        "_teyraConnection",     "_volmarinConnection",
                                        "_endprologueNodeConnection", "_ossicNodeConnection", "_mainNodeConnection",
                                        "_mirevaNodeConnection",      "_daskaNodeConnection", "_checkpointNodeConnection"};
constexpr int kPictureWidth = 96;
constexpr int kPictureHeight = 54;

// One node line: its first word is Name, the rest are Group. In a route table these are a scene
// and the scenes that follow it.
struct Record {
  std::string Name;
  std::vector<std::string> Group;
};
struct List {
  const Halfday::NodeEventField* Field = nullptr;
  std::vector<Record> Records;
};
// One table: its lists in the order written.
using Table = std::vector<List>;
// The route tables by name, each a list of (scene, following scenes).
using Routes = std::map<std::string, std::vector<Record>>;

// Returns the address of the shared element, not a copy: ReadTables finds duplicates and TableJson
// sorts by this pointer, so NodeEventFields() must give the same storage on each call.
const Halfday::NodeEventField* FindField(const std::string& name) {
  for (const auto& field : Halfday::NodeEventFields())
    if (field.Field == name) return &field;
  return nullptr;
}

// Matches the word anywhere in the name, not just at the start.
bool IsCheckpoint(const std::string& scene) { return scene.find("Checkpoint") != std::string::npos; }

// The scenes a node may name: the clips and the checkpoints (the start checkpoint always).
std::set<std::string> KnownScenes(ContentBuild& build) {
  // Either file may be absent, and lines of the wrong shape are passed over without an error. A
  // checkpoint line counts only with exactly two words, the second being the scene.
  std::set<std::string> scenes{"Checkpoint_Start"};
  for (const char* file : {"clips.txt", "slots.txt"}) {
    const SourceFile* source = build.Source(file);
    if (!source) continue;
    for (const auto& record : source->Records) {
      const auto words = SplitWords(record.Rest);
      if (record.Keyword == "clip" && !words.empty()) scenes.insert(words[0]);
      if (record.Keyword == "checkpoint" && words.size() == 2) scenes.insert(words[1]);
    }
  }
  return scenes;
}

// The records under a list: node NAME [SCENE...], every name a known scene.
std::vector<Record> ReadNodes(const SourceRecord& list, const std::set<std::string>& scenes, ContentErrors& errors) {
  std::vector<Record> records;
  for (const auto& child : list.Children) {
    if (child.Keyword != "node") {
      errors.Add(child, fmt::format("unknown keyword \"{}\" (node)", child.Keyword));
      continue;
    }
    const auto words = SplitWords(child.Rest);
    if (words.empty()) {
      errors.Add(child, "node NAME [SCENE...]");
      continue;
    }
    // All words are checked before the node is dropped, so one line with two unknown scenes gives
    // two errors.
    bool known = true;
    for (const auto& scene : words)
      if (!scenes.contains(scene)) {
        errors.Add(child, fmt::format("unknown scene {}: neither a clip nor a checkpoint", scene));
        known = false;
      }
    // "node A B C" becomes Name A with Group {B, C}; "node A" has an empty Group.
    if (known) records.push_back({words[0], {words.begin() + 1, words.end()}});
  }
  return records;
}

void ReadRoutes(const SourceRecord& record, const std::set<std::string>& scenes, Routes& routes,
                ContentErrors& errors) {
  FieldCursor fields(record, errors);
  auto name = fields.Word("table");
  if (!name || !fields.End()) return;
  if (std::find_if(std::begin(kRouteTables), std::end(kRouteTables), [&](const char* t) { return *name == t; }) ==
      std::end(kRouteTables)) {
    errors.Add(record, fmt::format("unknown route table {}: not one of the story flowchart's nine", *name));
    return;
  }
  if (routes.contains(*name)) {
    errors.Add(record, fmt::format("the route table {} is given twice", *name));
    return;
  }
  routes[*name] = ReadNodes(record, scenes, errors);
}

void ReadTables(const SourceFile& file, const std::set<std::string>& scenes, Table& nodes, Table& follows,
                Routes& routes, ContentErrors& errors) {
  for (const auto& record : file.Records) {
    if (record.Keyword == "routes") {
      ReadRoutes(record, scenes, routes, errors);
      continue;
    }
    const bool isNodes = record.Keyword == "nodes";
    if (!isNodes && record.Keyword != "follows") {
      errors.Add(record, fmt::format("unknown keyword \"{}\" (nodes or follows)", record.Keyword));
      continue;
    }
    FieldCursor fields(record, errors);
    auto name = fields.Word("list");
    if (!name || !fields.End()) continue;
    const auto* field = FindField(*name);
    if (!field) {
      errors.Add(record, fmt::format("unknown list {}: not one of the node tables' lists", *name));
      continue;
    }
    // One field list serves both tables, and its flags tell which table reads a field. A list
    // placed in the wrong table is refused here rather than written where it would go unread.
    if (!(isNodes ? field->InNodeCollection : field->InTimelineCollection)) {
      errors.Add(record, fmt::format("the {} table never reads the list {}", isNodes ? "node" : "timeline", *name));
      continue;
    }
    Table& table = isNodes ? nodes : follows;
    // Checked within one table only: a field that both tables read may appear once under nodes and
    // once under follows.
    if (std::any_of(table.begin(), table.end(), [&](const List& l) { return l.Field == field; })) {
      errors.Add(record, fmt::format("the list {} is given twice", *name));
      continue;
    }
    table.push_back({field, ReadNodes(record, scenes, errors)});
  }
}

// Lists in field order, as the tables merge them.
std::string TableJson(Table table) {
  // Sorting by address gives field order as long as the fields lie in one array. The table was
  // passed by value, so the caller's copy keeps the written order, which WriteAtlases uses to
  // place pictures.
  std::sort(table.begin(), table.end(), [](const List& a, const List& b) { return a.Field < b.Field; });
  std::string out = "{\n";
  for (std::size_t i = 0; i < table.size(); ++i) {
    Json records = Json::array();
    for (const auto& r : table[i].Records) {
      Json record{{"Name", r.Name}};
      if (!r.Group.empty()) record["Group"] = r.Group;
      records.push_back(record);
    }
    out += fmt::format("  {}: {}{}\n", Json(std::string(table[i].Field->Field)).dump(), HouseJson(records),
                       i + 1 < table.size() ? "," : "");
  }
  return out + "}\n";
}

// A flat picture a scene: the prefix's colour, lighter for each later scene, with a dark band
// at the bottom where a chart writes nothing over it.
void Paint(std::vector<std::uint8_t>& rgba, int atlasWidth, int index, std::uint32_t seed) {
  // Each channel starts between 70 and 189. The lift adds 12 per scene and stops at 60 from the
  // sixth on, so a channel of 150 is 186 for index 3, and 50 in the band.
  const std::uint8_t base[3] = {std::uint8_t(70 + seed % 120), std::uint8_t(70 + (seed / 7) % 120),
                                std::uint8_t(70 + (seed / 49) % 120)};
  const int lift = std::min(60, index * 12);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      const bool band = y >= kPictureHeight - 12;
      // Rows run across the whole atlas, not one picture. In a 288 wide atlas, picture 2 at x 5, y
      // 1 starts at byte (288 + 192 + 5) * 4 = 1940.
      std::uint8_t* p = &rgba[(std::size_t(y) * atlasWidth + std::size_t(index) * kPictureWidth + x) * 4];
      for (int c = 0; c < 3; ++c) p[c] = band ? std::uint8_t(base[c] / 3) : std::uint8_t(std::min(255, base[c] + lift));
      p[3] = 255;
    }
}

void WriteAtlases(ContentBuild& build, const Table& nodes, const Table& follows) {
  // Every scene node a chart can show, by prefix, in the order first named.
  std::map<std::string, std::vector<std::string>> byPrefix;
  auto add = [&](const std::string& scene) {
    // Checkpoints get no picture, though the tables may name them.
    if (IsCheckpoint(scene)) return;
    // The prefix ends before the first underscore, so "Intro_03" goes under "Intro"; a name
    // without one is its own prefix.
    auto& scenes = byPrefix[scene.substr(0, scene.find('_'))];
    // A repeated scene keeps its first place. That place sets both its position and its
    // brightness, so reordering nodes in the source can change the atlas.
    if (std::find(scenes.begin(), scenes.end(), scene) == scenes.end()) scenes.push_back(scene);
  };
  for (const Table* table : {&nodes, &follows})
    for (const auto& list : *table)
      for (const auto& record : list.Records) {
        add(record.Name);
        for (const auto& scene : record.Group) add(scene);
      }
  for (const auto& [prefix, scenes] : byPrefix) {
    const int width = kPictureWidth * int(scenes.size());
    std::vector<std::uint8_t> rgba(std::size_t(width) * kPictureHeight * 4);
    // An FNV-1a hash of the prefix, wrapping at 32 bits. It depends on the letters alone, so a
    // prefix keeps its colour from run to run and when other prefixes are added.
    std::uint32_t seed = 2166136261u;
    for (unsigned char c : prefix) seed = (seed ^ c) * 16777619u;
    Json sprites = Json::object();
    for (std::size_t i = 0; i < scenes.size(); ++i) {
      Paint(rgba, width, int(i), seed);
      // Left, top, width and height: the third scene gets [192, 0, 96, 54].
      sprites[scenes[i]] = Json::array({int(i) * kPictureWidth, 0, kPictureWidth, kPictureHeight});
    }
    const std::string atlas = "atlases/Flowchart" + prefix;
    build.Output(atlas + ".png", PngBytes(width, kPictureHeight, rgba));
    std::string table = "{\n \"sprites\": {\n";
    std::size_t i = 0;
    for (const auto& [name, rect] : sprites.items())
      table += fmt::format("  {}: {}{}\n", Json(name).dump(), HouseJson(rect), ++i < sprites.size() ? "," : "");
    build.Output(atlas + ".json", table + " }\n}\n");
  }
}

// The nine tables into the story template's route generator; a table not given is empty.
void WriteRoutes(ContentBuild& build, const Routes& routes) {
  // Each edit below works on the text the previous one returned, and the template is handed over
  // once, after the last. Nothing is output if an edit throws.
  auto text = build.ExistingOutput(kStoryTemplate);
  if (!text) return;
  try {
    for (const char* table : kRouteTables) {
      // A node "A B C" becomes ["A", ["B", "C"]]; one without followers keeps an empty second
      // array.
      Json value = Json::array();
      if (auto it = routes.find(table); it != routes.end())
        for (const auto& r : it->second) value.push_back(Json::array({r.Name, r.Group}));
      *text = SetComponentField(*text, kStoryTemplate, "Halfday::NodeConnectGenerator", table, value);
    }
  } catch (const std::exception& e) {
    build.Errors.Add(e.what());
    return;
  }
  build.Output(kStoryTemplate, *text);
}

}  // namespace

// Without flowchart.txt the stage does nothing and reports nothing.
void RunFlowchartStage(ContentBuild& build) {
  const SourceFile* file = build.Source(kSource);
  if (!file) return;
  Table nodes, follows;
  Routes routes;
  ReadTables(*file, KnownScenes(build), nodes, follows, routes, build.Errors);
  // The error list is shared by the whole build, so a refusal in an earlier stage also stops this
  // one here.
  if (!build.Errors.Empty()) return;
  // With no routes record the template is left as it is. A single one is enough to rewrite all the
  // route tables, clearing those not given.
  if (!routes.empty()) WriteRoutes(build, routes);
  // Checked again because WriteRoutes may have added an error of its own.
  if (!build.Errors.Empty()) return;
  build.Output("flowchart/NodeCollection.json", TableJson(nodes));
  build.Output("flowchart/TimelineCollection.json", TableJson(follows));
  WriteAtlases(build, nodes, follows);
}

}  // namespace Tools::Content
