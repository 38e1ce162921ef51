#pragma once
// Unpacking a whole archive into a folder, the one way every caller does it. Entry names are
// outside input: each goes through Files::ResolveInside, and what it refuses (a name that
// leaves the folder, an absolute or empty one, one with a NUL, a file in the folder's own
// place) is refused or skipped as the options say; so are symlink entries, unless they are
// wanted as plain files holding the link text. Each file is written to a hidden temporary
// beside its destination and renamed over it once its data has passed the checksum, so a
// destination holds its old content or the whole new one, never a part; nothing is ever
// written outside the folder.
#include "engine/zip/ZipReader.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace Engine {

struct ExtractOptions {
  enum class Names { Refuse, Skip };
  enum class Symlinks { Refuse, Skip, AsFile };
  Names UnsafeNames = Names::Refuse;
  Symlinks SymlinkEntries = Symlinks::Refuse;
  // An existing destination (a symlink too) is left as it is.
  bool KeepExisting = false;
  // Each file is flushed to disk before its rename.
  bool Sync = false;
  // Temporaries are named "." + the file's name + this suffix.
  std::string TemporarySuffix = ".part";
  // A file already holding exactly a file entry's checked data (EarlyExtraction::Staged): it is
  // renamed into place instead of the entry being written again. Asked only for entries that
  // are extracted; nothing: the entry is written from the archive.
  std::function<std::optional<std::filesystem::path>(const ZipReader&, const ZipEntry&)> Staged;
};

enum class ExtractFault {
  None,
  Archive,  // the archive is damaged (directory, entry data, checksum)
  Write,    // the folder or a file in it could not be made or written
  Refused,  // an entry the options refuse (a symlink, an unsafe name)
};

struct ExtractResult {
  ExtractFault Fault = ExtractFault::None;
  std::string Entry;  // the entry's name when one failed
  std::string Error;  // what failed; for Refused, why the entry was (e.g. "is a symbolic link")
  bool Ok() const { return Fault == ExtractFault::None; }
};

struct ExtractStep {
  std::uint64_t Handled = 0;  // entries handled so far, this one included
  std::uint64_t Total = 0;
  bool Written = false;  // this entry was a file and was written
};
// Called after each entry handled (skipped ones too).
using ExtractProgress = std::function<void(const ExtractStep&)>;

// Extracts every entry of reader below root (created when missing), in archive order, and
// stops at the first failure; entries before it stay extracted. Skipped entries are logged as
// warnings.
ExtractResult ExtractArchive(const ZipReader& reader, const std::filesystem::path& root,
                             const ExtractOptions& options = {}, const ExtractProgress& progress = {});

}  // namespace Engine
