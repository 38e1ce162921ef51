/*
 * Turns the clip sources into timelines, loader data, slot tables, the catalog and the edited
 * scenes. RunClipStage reads the sources into one ClipStory, checks that story against the
 * dialogue and the existing outputs, and writes only while build.Errors is empty. It needs
 * build.Story to hold the dialogue already, since both the checks and the actor list draw on it.
 * The catalog and the scenes are made from their existing text, so what the story does not set is
 * carried over. The helpers return text and leave handing it over to RunClipStage.
 */
#include "tools/halfday-content/ClipStage.h"

#include "tools/halfday-content/ClipChecks.h"
#include "tools/halfday-content/ClipSources.h"
#include "tools/halfday-content/ClipTimeline.h"
#include "tools/halfday-content/HouseJson.h"
#include "tools/halfday-content/MapCheck.h"
#include "tools/halfday-content/SceneFieldEdit.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <stdexcept>

namespace Tools::Content {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kGameplayScene = "scenes/Gameplay2D.json";
constexpr const char* kGameplayVRScene = "scenes/GameplayVR.json";
constexpr const char* kStarterScene = "scenes/Starter.json";
constexpr const char* kCatalog = "content/catalog.json";
constexpr const char* kDayMap = "templates/UIDaySelector.json";
constexpr const char* kNightMap = "templates/UINightSelector.json";
constexpr const char* kMedia = "media.txt";
constexpr const char* kTimelineFolder = "timelines/";

// The result can still be null; RunClipStage tests it together with the other inputs.
const SourceFile* RequiredFile(ContentBuild& build, const std::string& name) {
  build.Required(name);
  return build.Source(name);
}

MediaList ReadMedia(const SourceFile& file, ContentErrors& errors) {
  MediaList media;
  media.File = file.Name;
  for (const auto& r : file.Records) {
    const auto words = SplitWords(r.Rest);
    if (words.empty()) continue;  // make-media refuses its own faults
    // Music and effects share one set of names, and CheckTracks looks up a clip's music, voice and
    // effect tracks alike in it.
    if (r.Keyword == "music" || r.Keyword == "effect") media.Sounds.insert(words[0]);
    // A survey is a clip too, only drawn as an equirectangular grid.
    if (r.Keyword != "clip" && r.Keyword != "survey") continue;
    double seconds = 0;
    // Three words are needed after the keyword: "clip Roof PackA 12.5" stores Roof with the pack
    // PackA and 12.5 seconds.
    if (words.size() != 3 ||
        std::from_chars(words[2].data(), words[2].data() + words[2].size(), seconds).ec != std::errc()) {
      errors.Add(r, r.Keyword + " NAME PACK SECONDS");
      continue;
    }
    media.Clips[words[0]] = {words[1], seconds, {r.File, r.Line}};
  }
  return media;
}

// The binding table's output names, as the gameplay scene lists them.
std::vector<std::string> BindingKeys(const std::string& sceneText) {
  std::vector<std::string> keys;
  const auto scene = nlohmann::json::parse(sceneText);
  // A std::function rather than auto, because the lambda calls itself. It visits every object and
  // array, so the component is found at any depth of the scene. Rows that are not arrays opening
  // with a string are passed over. Malformed JSON throws from parse, which RunClipStage turns into
  // an error.
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
    if (node.is_object()) {
      if (auto type = node.find("type"); type != node.end() && *type == "Halfday::PlayableManager")
        if (auto fields = node.find("fields"); fields != node.end())
          if (auto table = fields->find("_bindingAssets"); table != fields->end())
            for (const auto& row : *table)
              if (row.is_array() && !row.empty() && row[0].is_string()) keys.push_back(row[0]);
      for (const auto& [key, child] : node.items()) walk(child);
    } else if (node.is_array()) {
      for (const auto& child : node) walk(child);
    }
  };
  walk(scene);
  return keys;
}

// A conversation's loader data for a view: "2D" for Mobile2D, "VR" for the other device modes.
std::string LoaderDataName(const std::string& conversation, const char* view) { return conversation + view + "Loader"; }

std::string LoaderData(const LoaderSource& loader, const char* view) {
  // The view is added to the outer Key only. For the conversation Rooftop and the view VR the
  // outer Key is "RooftopVR", while the inner one stays "Rooftop", the label that Catalog puts on
  // the clips of that loader.
  Json data{{"Key", loader.Conversation + view},
            {"LabelToPoolDatas", Json::array({Json{{"Key", loader.Conversation}, {"AddToPool", false}, {"Type", 1}}})}};
  return HouseJson(data) + "\n";
}

// Every entry the catalog holds, the clips' timelines replaced by this build's: one a clip,
// labelled with each conversation whose loader data lists it.
std::string Catalog(const std::string& text, const ClipStory& story) {
  auto catalog = Json::parse(text);
  Json kept = Json::array();
  const Json vrScene{{"key", "GameplayVR"}, {"type", "scene"}, {"path", kGameplayVRScene}};
  bool hasVRScene = false;
  // Looks through all entries before any is copied. Once a build has added the VR scene, the next
  // one finds it here and adds no second entry.
  for (const auto& entry : catalog.at("entries"))
    hasVRScene = hasVRScene || entry.value("path", std::string()) == kGameplayVRScene;
  for (const auto& entry : catalog.at("entries")) {
    const std::string path = entry.value("path", std::string());
    // The old timeline entries go first, so a clip removed from the sources leaves none behind and
    // a kept one is not listed twice.
    if (path.starts_with(kTimelineFolder)) continue;
    kept.push_back(entry);
    // The head-mounted scene sits beside the 2D one.
    if (!hasVRScene && path == kGameplayScene) kept.push_back(vrScene);
  }
  for (const auto& clip : story.Clips) {
    // A clip that no loader lists still gets its entry, with an empty array of labels.
    Json labels = Json::array();
    for (const auto& loader : story.Loaders)
      if (std::find(loader.Clips.begin(), loader.Clips.end(), clip.Name) != loader.Clips.end())
        labels.push_back(loader.Conversation);
    kept.push_back(Json{
        {"key", clip.Name}, {"type", "data"}, {"path", kTimelineFolder + clip.Name + ".json"}, {"labels", labels}});
  }
  catalog["entries"] = kept;
  // Writes the outer object by hand so that each entry has a line of its own, while the other
  // members go through HouseJson whole. ordered_json keeps the members in the order they were
  // read, so entries stays in its place among them.
  std::string out = "{\n";
  bool firstMember = true;
  for (const auto& [key, value] : catalog.items()) {
    out += firstMember ? "  " : ",\n  ";
    firstMember = false;
    out += Json(key).dump() + ": ";
    if (key != "entries") {
      out += HouseJson(value);
      continue;
    }
    out += "[\n";
    // Only the last entry goes without a comma, as JSON allows none before the closing bracket.
    for (std::size_t i = 0; i < value.size(); ++i)
      out += "    " + HouseJson(value[i]) + (i + 1 < value.size() ? ",\n" : "\n");
    out += "  ]";
  }
  return out + "\n}\n";
}

// Writes one "NAME,SLOT" line a row, with no header and no quoting: the pair Roof and 3 becomes
// "Roof,3". Rows keep the order of the sources.
std::string SlotCsv(const std::vector<std::pair<std::string, int>>& rows) {
  std::string out;
  for (const auto& [name, slot] : rows) out += fmt::format("{},{}\n", name, slot);
  return out;
}

std::string GameplayScene(std::string text, const ClipStory& story, const StorySource& dialogue) {
  // The two tables are laid out in opposite order: a node row is clip then slot, a checkpoint row
  // is slot then name. Swapping either changes which value the component reads as the slot.
  Json nodeSlots = Json::array();
  for (const auto& n : story.NodeSlots) nodeSlots.push_back(Json::array({n.Clip, n.Slot}));
  Json checkpoints = Json::array();
  for (const auto& c : story.Checkpoints) checkpoints.push_back(Json::array({c.Slot, c.Name}));
  // The cast as the result screen walks it: everyone but the player.
  Json actors = Json::array();
  for (const auto& a : dialogue.Actors)
    if (!a.IsPlayer) actors.push_back(Json::array({a.Id, a.Name}));
  // Each edit works on the text the one before returned, so all three changes end up in the
  // result.
  text = SetComponentField(text, kGameplayScene, "Halfday::DialogueVariableManager", "_nodeClipSaveSlots", nodeSlots);
  text = SetComponentField(text, kGameplayScene, "Halfday::PlayableManager", "_saveSlotCheckpoint", checkpoints);
  return SetComponentField(text, kGameplayScene, "Halfday::GamePlayManager", "ActorDictionary", actors);
}

// The head-mounted gameplay scene: the gameplay scene with its 360 view's camera drawn to both
// eyes, so it follows every edit of the hand-laid 2D scene.
std::string GameplayVRScene(const std::string& gameplayText) {
  // Must be given the text GameplayScene returned, not the scene as it was read, or the VR scene
  // would miss this build's slot tables and actors.
  return SetComponentField(gameplayText, kGameplayVRScene, "Engine.Camera", "stereoTargetEye", 1);
}

std::string StarterScene(std::string text, const ClipStory& story) {
  Json slotList = Json::array();
  // The slot list holds its numbers as strings, so slot 3 is written "3", whereas the lock table
  // below keeps plain numbers.
  for (int slot : story.SlotList) slotList.push_back(std::to_string(slot));
  Json lockSlots = Json::array(), locked = Json::array();
  for (const auto& l : story.Locks) {
    lockSlots.push_back(Json::array({l.Actor, l.Slots}));
    // One false for each of the actor's slots, in the same order, so the two lists match by
    // position: an actor with slots 4 and 5 gets [4, 5] in one and [false, false] in the other.
    locked.push_back(Json::array({l.Actor, std::vector<bool>(l.Slots.size(), false)}));
  }
  // The watched list the flowchart's "show all" marks: the names of both slot tables, in order.
  Json allVideos = Json::array();
  for (const auto& n : story.NodeSlots) allVideos.push_back(n.Clip);
  for (const auto& c : story.Checkpoints) allVideos.push_back(c.Name);
  text = SetComponentField(text, kStarterScene, "Halfday::GameSave", "_saveSlotList", slotList);
  text = SetComponentField(text, kStarterScene, "Halfday::SaveSlotLock", "_characterSlots", lockSlots);
  text = SetComponentField(text, kStarterScene, "Halfday::SaveSlotLock", "_characterLocked", locked);
  return SetComponentField(text, kStarterScene, "Halfday::VideoPermanantWatchedData", "_allVideos", allVideos);
}

}  // namespace

void RunClipStage(ContentBuild& build) {
  ClipStory story;
  const auto* clips = build.Source("clips.txt");
  if (!clips) return;  // a folder of dialogue sources only
  const auto* slots = RequiredFile(build, "slots.txt");
  const auto* loaders = RequiredFile(build, "loaders.txt");
  const auto* mediaFile = RequiredFile(build, kMedia);
  // Every input is asked for before the joint test below, so one that is absent does not keep the
  // rest from being asked for.
  auto gameplay = build.ExistingOutput(kGameplayScene);
  auto starter = build.ExistingOutput(kStarterScene);
  auto catalog = build.ExistingOutput(kCatalog);
  auto dayMap = build.ExistingOutput(kDayMap);
  auto nightMap = build.ExistingOutput(kNightMap);
  if (!slots || !loaders || !mediaFile || !gameplay || !starter || !catalog || !dayMap || !nightMap) return;
  ReadClips(*clips, story, build.Errors);
  ReadSlots(*slots, story, build.Errors);
  ReadLoaders(*loaders, story, build.Errors);
  const MediaList media = ReadMedia(*mediaFile, build.Errors);

  std::vector<std::string> bindings;
  // Parsing may throw on a malformed scene. The stage ends here then, since without the keys every
  // bound track would be refused as having no output.
  try {
    bindings = BindingKeys(*gameplay);
  } catch (const std::exception& e) {
    build.Errors.Add(fmt::format("{}: {}", kGameplayScene, e.what()));
    return;
  }
  CheckClipStory(story, media, build.Story, bindings, kGameplayScene, build.Errors);
  CheckMaps(build.Story, {kDayMap, *dayMap, true}, {kNightMap, *nightMap, false}, build.Errors);
  // Nothing is written above this line. The list belongs to the whole build, so errors already in
  // it when the stage began stop the writing too.
  if (!build.Errors.Empty()) return;

  for (const auto& clip : story.Clips)
    build.Output(kTimelineFolder + clip.Name + ".json", ClipTimeline(clip).dump(1) + "\n");
  // Two files a loader, one for each view: Rooftop gives Rooftop2DLoader.json and
  // RooftopVRLoader.json.
  for (const auto& loader : story.Loaders)
    for (const char* view : {"2D", "VR"})
      build.Output("resources/LoaderData/" + LoaderDataName(loader.Conversation, view) + ".json",
                   LoaderData(loader, view));
  std::vector<std::pair<std::string, int>> nodeRows, checkpointRows;
  for (const auto& n : story.NodeSlots) nodeRows.emplace_back(n.Clip, n.Slot);
  for (const auto& c : story.Checkpoints) checkpointRows.emplace_back(c.Name, c.Slot);
  build.Output("dialogue/TimelineSaveSlot.csv", SlotCsv(nodeRows));
  build.Output("dialogue/CheckpointSaveSlot.csv", SlotCsv(checkpointRows));
  // These outputs are edits of existing JSON and can throw when an expected part is absent, such
  // as the catalog's entries. The throw ends up in build.Errors, and the outputs handed over
  // before it are not taken back.
  try {
    build.Output(kCatalog, Catalog(*catalog, story));
    // Kept in a variable because it is used twice, as the 2D scene and as the base of the VR one.
    const std::string gameplayText = GameplayScene(*gameplay, story, build.Story);
    build.Output(kGameplayScene, gameplayText);
    build.Output(kGameplayVRScene, GameplayVRScene(gameplayText));
    build.Output(kStarterScene, StarterScene(*starter, story));
  } catch (const std::exception& e) {
    build.Errors.Add(e.what());
  }
}

}  // namespace Tools::Content
