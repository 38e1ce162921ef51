/*
 * Builds timeline files as JSON in a temporary folder, runs the tool's command function on them
 * with its output captured, and reads the results back from disk. Tests compose tracks from the
 * free helpers, save them with Write, call Tool, then look at Clips or Snapshot. Write must come
 * first, since it creates the folder the others read. Sheets are stored beside that folder, so
 * they never appear in a snapshot.
 */
#pragma once
// A timelines folder in a temporary folder and runs of halfday-timeline over it, in process.
#include "tests/engine/files/TempFolder.h"
#include "tools/halfday-timeline/TimelineCommand.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace TimelineToolTests {

struct Run {
  int Exit = -1;
  std::string Out;
  std::string Err;
};

// Binary mode keeps line ends as they are, which the byte comparisons need. A file that cannot be
// opened reads as empty text.
inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteAll(const std::filesystem::path& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is on disk before a tool
  // run starts.
  std::ofstream(path, std::ios::binary) << text;
}

// A track for Timeline(): kind, name and clips as {start, duration, asset}.
inline nlohmann::json Track(const std::string& kind, const std::string& name, nlohmann::json clips = nlohmann::json::array()) {
  return {{"name", name}, {"kind", kind}, {"clips", std::move(clips)}};
}
inline nlohmann::json Clip(double start, double duration, nlohmann::json asset = nlohmann::json::object()) {
  return {{"start", start}, {"duration", duration}, {"asset", std::move(asset)}};
}
inline nlohmann::json VideoTrack(double length) {
  return Track("Video", "Video Track", {Clip(0, length, {{"videoMode", 1}, {"url", "Videos/x.mp4"}, {"loop", true}})});
}
inline nlohmann::json DialogClip(double start, double duration, const std::string& type, const std::string& ref = "") {
  return Clip(start, duration, {{"DialogueType", type}, {"StringReference", ref}});
}

class TimelineFolderFixture {
 public:
  std::filesystem::path Folder() const { return _temp.Path() / "timelines"; }
  std::filesystem::path File(const std::string& name) const { return Folder() / (name + ".json"); }

  void Write(const std::string& name, nlohmann::json tracks) {
    std::filesystem::create_directories(Folder());
    WriteAll(File(name), nlohmann::json{{"name", name}, {"tracks", std::move(tracks)}}.dump(1) + "\n");
  }
  nlohmann::json Read(const std::string& name) const { return nlohmann::json::parse(ReadAll(File(name))); }
  // The clips of the named track of a saved timeline.
  nlohmann::json Clips(const std::string& timeline, const std::string& track) const {
    const auto saved = Read(timeline);
    for (const auto& t : saved["tracks"])
      if (t["name"] == track) return t["clips"];
    // A missing track gives null, whose size is 0 and which counts as empty, so an emptiness check
    // alone does not prove the track is there.
    return nullptr;
  }
  std::filesystem::path Csv(const std::string& text) {
    // The counter gives each sheet a new name, so paths handed out earlier keep their content.
    auto path = _temp.Path() / ("sheet" + std::to_string(++_csvCount) + ".csv");
    WriteAll(path, text);
    return path;
  }
  // Keyed by file name, so directory order does not matter, and an added or missing file makes two
  // snapshots differ just as changed bytes do.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(Folder())) files[e.path().filename()] = ReadAll(e.path());
    return files;
  }

  Run Tool(std::vector<std::string> args) const {
    std::ostringstream out, err;
    Run run;
    run.Exit = Halfday::Tools::RunTimelineTool(args, out, err);
    run.Out = out.str();
    run.Err = err.str();
    return run;
  }
  // VERB OP --timelines <folder> ARGS...
  Run Tool(const std::string& verb, const std::string& op, std::vector<std::string> args = {}) const {
    args.insert(args.begin(), {verb, op, "--timelines", Folder().string()});
    return Tool(args);
  }

 private:
  TestSupport::TempFolder _temp;
  int _csvCount = 0;
};

}  // namespace TimelineToolTests
