/*
 * Gathers the source texts into one map and the stages' files into another, both keyed by relative
 * path, and compares the second with the disk at the end. RunContentBuild drives it: ReadSources
 * first, then the stages, which share one Errors list, then WriteOutputs only if that list is
 * still empty. Both maps are sorted by name, so folder lookups and the write log keep the same
 * order from run to run.
 */
#include "tools/halfday-content/ContentBuild.h"

#include "engine/files/AtomicFile.h"
#include "engine/files/FileSystem.h"
#include "engine/files/SafePath.h"

#include <fmt/format.h>

#include <ostream>

namespace Tools::Content {

bool ContentBuild::ReadSources(const std::filesystem::path& folder) {
  std::vector<Engine::Files::DirectoryEntry> entries;
  std::string error;
  if (!Engine::Files::ListDirectory(folder, entries, {.Recursive = true}, &error)) {
    Errors.Add(error);
    return false;
  }
  for (const auto& entry : entries) {
    if (!entry.IsFile || entry.Path.extension() != ".txt") continue;
    // Forward slashes on every platform, so the names the stages ask for match the keys anywhere.
    std::string name = entry.Path.lexically_relative(folder).generic_string();
    std::string text;
    if (!Engine::Files::ReadText(entry.Path, text, &error)) {
      Errors.Add(name, 0, error);
      // An unreadable file does not end the reading, so one run can report several; the error
      // still keeps anything from being written.
      continue;
    }
    _sources.emplace(name, ReadSource(text, name, Errors));
  }
  return true;
}

const SourceFile* ContentBuild::Source(const std::string& name) const {
  auto it = _sources.find(name);
  return it == _sources.end() ? nullptr : &it->second;
}

const std::vector<SourceRecord>& ContentBuild::Required(const std::string& name) {
  static const std::vector<SourceRecord> kNone;
  if (const SourceFile* file = Source(name)) return file->Records;
  Errors.Add(name, 0, "missing from the source folder");
  return kNone;
}

std::vector<const SourceFile*> ContentBuild::SourcesUnder(const std::string& folder) const {
  std::vector<const SourceFile*> files;
  // The slash keeps "strings" from matching a sibling such as "strings2/a.txt".
  std::string prefix = folder + "/";
  for (const auto& [name, file] : _sources) {
    if (name.starts_with(prefix)) files.push_back(&file);
  }
  return files;
}

void ContentBuild::Output(const std::string& path, std::string bytes) {
  std::string reason;
  if (!Engine::Files::ResolveInside("/assets", path, &reason) || path.empty()) {
    Errors.Add(fmt::format("output \"{}\" refused: {}", path, reason));
    return;
  }
  if (!_outputs.emplace(path, std::move(bytes)).second) Errors.Add(fmt::format("output \"{}\" is written twice", path));
}

std::optional<std::string> ContentBuild::ExistingOutput(const std::string& path) {
  std::string reason;
  // Reads the disk, not the outputs pending in this run: text already handed to Output for the
  // same path is not seen here.
  const auto file = Engine::Files::ResolveInside(OutFolder, path, &reason);
  std::string text;
  if (!file || !Engine::Files::ReadText(*file, text, &reason)) {
    Errors.Add(fmt::format("{}: cannot be read from the assets folder {}: {}", path, OutFolder.string(), reason));
    return std::nullopt;
  }
  return text;
}

bool ContentBuild::WriteOutputs(const std::filesystem::path& folder, std::ostream& log) {
  int written = 0;
  int unchanged = 0;
  for (const auto& [name, bytes] : _outputs) {
    std::filesystem::path path = folder / name;
    std::string old;
    if (Engine::Files::IsFile(path) && Engine::Files::ReadBytes(path, old) && old == bytes) {
      ++unchanged;
      continue;
    }
    std::string error;
    if (!Engine::Files::CreateDirectories(path.parent_path(), &error) ||
        !Engine::Files::ReplaceFile(path, bytes, &error)) {
      Errors.Add(error);
      // A failed write does not undo the files already replaced, and the remaining ones are still
      // tried.
      continue;
    }
    log << "wrote " << name << "\n";
    ++written;
  }
  log << fmt::format("{} written, {} unchanged\n", written, unchanged);
  return Errors.Empty();
}

int RunContentBuild(std::span<const ContentStage> stages, const std::filesystem::path& source,
                    const std::filesystem::path& out, std::ostream& log, std::ostream& err) {
  ContentBuild build;
  build.OutFolder = out;
  if (build.ReadSources(source)) {
    for (const ContentStage& stage : stages) stage.Run(build);
  }
  for (const std::string& line : build.Warnings.Lines()) err << "warning: " << line << "\n";
  if (!build.Errors.Empty()) {
    for (const std::string& line : build.Errors.Lines()) err << line << "\n";
    err << fmt::format("{} error(s); nothing written\n", build.Errors.Lines().size());
    return 1;
  }
  // Errors was empty up to here, so the lines printed below come from the writes alone.
  if (!build.WriteOutputs(out, log)) {
    for (const std::string& line : build.Errors.Lines()) err << line << "\n";
    return 2;
  }
  return 0;
}

}  // namespace Tools::Content
