#pragma once
// One run of the content build: every source read first, then the stages of the writer table
// (main.cpp) in order, each checking its sources and handing its files to Output. Nothing
// reaches the disk until every stage ran without a refusal; then each output is replaced
// atomically, and only when its bytes changed.
#include "tools/halfday-content/ContentErrors.h"
#include "tools/halfday-content/SourceReader.h"
#include "tools/halfday-content/StorySource.h"

#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace Tools::Content {

class ContentBuild {
 public:
  // Every "*.txt" below folder, by its path relative to folder ("conversations/Teyra.txt").
  bool ReadSources(const std::filesystem::path& folder);

  // nullptr when the source folder has no such file.
  const SourceFile* Source(const std::string& name) const;
  // The records of a file a stage requires; a missing file is a refusal (and gives none).
  const std::vector<SourceRecord>& Required(const std::string& name);
  // The files below a folder of the sources ("strings"), by name.
  std::vector<const SourceFile*> SourcesUnder(const std::string& folder) const;

  // A file of the assets folder, by its relative path ("dialogue/story.json"). The path must
  // stay inside the folder, and two stages never write one path.
  void Output(const std::string& path, std::string bytes);
  const std::map<std::string, std::string>& Outputs() const { return _outputs; }
  // The text of a file of the assets folder as it stands, for a stage that fills fields of a
  // hand-laid file; a missing or unreadable file is a refusal (and gives nullopt).
  std::optional<std::string> ExistingOutput(const std::string& path);

  // Writes the outputs into folder: each changed or new file replaced atomically, an
  // unchanged one left alone. Counts go to log; false (with the errors) when a write fails.
  bool WriteOutputs(const std::filesystem::path& folder, std::ostream& log);

  ContentErrors Errors;
  // The assets folder the outputs go to.
  std::filesystem::path OutFolder;
  // Faults that do not stop the build (the game copes, visibly): printed before the outcome.
  ContentErrors Warnings;
  // The dialogue side's model, filled by the story stage and read by the writers after it.
  StorySource Story;

 private:
  std::map<std::string, SourceFile> _sources;
  std::map<std::string, std::string> _outputs;
};

struct ContentStage {
  const char* Name;
  void (*Run)(ContentBuild& build);
};

// The whole tool: reads the sources, runs the stages, writes or refuses. The process's exit
// code: 0 written (or unchanged), 1 refused (errors on err, nothing written), 2 a write failed.
int RunContentBuild(std::span<const ContentStage> stages, const std::filesystem::path& source,
                    const std::filesystem::path& out, std::ostream& log, std::ostream& err);

}  // namespace Tools::Content
