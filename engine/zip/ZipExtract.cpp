/*
 * Extracts the entries of a zip in order below one folder. ExtractArchive settles for each entry
 * whether its kind and name are acceptable, makes the folders it needs and passes files to
 * WriteFile, which moves a staged file into place or extracts to a temporary and renames that. The
 * first failure ends the loop and is returned.
 */
#include "engine/zip/ZipExtract.h"

#include "engine/files/FileSystem.h"
#include "engine/files/SafePath.h"
#include "engine/kernel/Log.h"

#include <system_error>

namespace Engine {
namespace fs = std::filesystem;

namespace {

ExtractFault FaultOf(ZipFault fault) { return fault == ZipFault::Archive ? ExtractFault::Archive : ExtractFault::Write; }

// dir/a.txt with the suffix .part becomes dir/.a.txt.part; staying in the same folder keeps the
// later rename within one file system.
fs::path TemporaryFor(const fs::path& destination, const std::string& suffix) {
  return destination.parent_path() / ("." + destination.filename().string() + suffix);
}

// Writes one entry through its temporary; the temporary never outlives a failure.
ExtractResult WriteFile(const ZipReader& reader, const ZipEntry& entry, const fs::path& destination,
                        const ExtractOptions& options) {
  std::string error;
  if (options.Staged)
    if (auto staged = options.Staged(reader, entry)) {
      std::error_code ec;
      // A failed rename, for example across file systems, is not fatal: the staged file is dropped
      // and the entry is written from the archive below.
      fs::rename(*staged, destination, ec);
      if (!ec) return {};
      Log::Warning("Extracting {} again: {} could not be moved into place: {}", entry.Name, staged->string(),
                   ec.message());
      Files::RemoveQuietly(*staged);
    }
  const fs::path temporary = TemporaryFor(destination, options.TemporarySuffix);
  // Clears what an interrupted run may have left under this name.
  Files::RemoveQuietly(temporary);
  ZipFault fault = reader.ExtractFile(entry.Index, temporary, &error, options.Sync);
  if (fault == ZipFault::None) {
    std::error_code ec;
    fs::rename(temporary, destination, ec);
    if (!ec) return {};
    error = "cannot rename " + temporary.string() + " to " + destination.string() + ": " + ec.message();
    fault = ZipFault::Write;
  }
  Files::RemoveQuietly(temporary);
  return {FaultOf(fault), entry.Name, std::move(error)};
}

}  // namespace

ExtractResult ExtractArchive(const ZipReader& reader, const fs::path& target, const ExtractOptions& options,
                             const ExtractProgress& progress) {
  const fs::path root = Files::NormalizeFolder(target);
  std::string error;
  if (!Files::CreateDirectories(root, &error)) return {ExtractFault::Write, {}, std::move(error)};
  const std::uint64_t total = reader.EntryCount();
  for (std::uint64_t index = 0; index < total; ++index) {
    auto entry = reader.Entry(index, &error);
    if (!entry) return {ExtractFault::Archive, {}, std::move(error)};
    ExtractStep step{index + 1, total, false};

    // Why this entry is not extracted as it is; empty when it is.
    std::string refusal;
    bool skipIt = false;
    std::optional<fs::path> destination;
    if (entry->IsSymlink && options.SymlinkEntries != ExtractOptions::Symlinks::AsFile) {
      refusal = "is a symbolic link";
      skipIt = options.SymlinkEntries == ExtractOptions::Symlinks::Skip;
    } else {
      destination = Files::ResolveInside(root, entry->Name, &refusal);
      // A directory entry may resolve to root itself, which already exists; a file there would
      // have to replace the folder.
      if (destination && *destination == root && !entry->IsDirectory) refusal = "takes the place of its folder";
      skipIt = options.UnsafeNames == ExtractOptions::Names::Skip;
    }
    // skipIt counts only when there is a refusal. Past this test destination is dereferenced, so
    // ResolveInside must give a reason whenever it gives no path.
    if (!refusal.empty()) {
      if (!skipIt) return {ExtractFault::Refused, entry->Name, std::move(refusal)};
      Log::Warning("Skipping suspicious entry: {}", entry->Name);
    } else if (entry->IsDirectory) {
      if (!Files::CreateDirectories(*destination, &error)) return {ExtractFault::Write, entry->Name, std::move(error)};
    } else {
      // Parents are made here because an archive need not list its folders, or may list them after
      // their files.
      if (!Files::CreateDirectories(destination->parent_path(), &error))
        return {ExtractFault::Write, entry->Name, std::move(error)};
      if (!options.KeepExisting || !Files::Exists(*destination)) {
        ExtractResult written = WriteFile(reader, *entry, *destination, options);
        if (!written.Ok()) return written;
        step.Written = true;
      }
    }
    if (progress) progress(step);
  }
  return {};
}

}  // namespace Engine
