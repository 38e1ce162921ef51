#pragma once
// Where a pack lives on the server and on the device. Manifest paths are outside input: a
// path is accepted only when every segment is a plain name (no "", ".", "..", "\", ":" or
// control characters), so the zip, its ".meta", its temp files and its extraction folder all
// stay inside "Videos".
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Halfday::DownloadVideo {

// The manifest path without its first folder (the resolution's); the whole path when it has
// no "/".
std::string StripResolutionFolder(std::string_view manifestPath);

// Whether every segment of a relative path is a plain name (see above); reason says why not.
bool IsSafeRelativePath(std::string_view path, std::string* reason = nullptr);

// Whether a manifest path is safe to use (see above); reason says why not.
bool IsSafeManifestPath(std::string_view manifestPath, std::string* reason = nullptr);

// Every byte of a path but unreserved characters and "/" as %XX.
std::string PercentEncodePath(std::string_view path);

// The zip's address: the manifest address with every "videos_zip_manifest.json" replaced by
// the path, each segment percent-encoded.
std::string BuildPackUrl(std::string_view manifestUrl, std::string_view manifestPath);

// dataPath / "Videos" / relative path.
std::filesystem::path GetZipLocalPath(const std::filesystem::path& dataPath, std::string_view relativePath);
// dataPath / "Videos" / relative path with every ".zip" removed.
std::filesystem::path GetExtractPath(const std::filesystem::path& dataPath, std::string_view relativePath);

// The file name of a relative path (its last segment).
std::string FileNameOf(std::string_view relativePath);

// A manifest file's places, worked out once from a path that passed the check above.
struct PackFile {
  std::string relative;           // without the resolution folder: its name in the progress file
  std::filesystem::path zip;      // GetZipLocalPath
  std::filesystem::path extract;  // GetExtractPath
  std::string url;                // BuildPackUrl
};

// Nothing (with the reason) when the manifest path is not safe.
std::optional<PackFile> ResolvePackFile(const std::filesystem::path& dataPath, std::string_view manifestUrl,
                                        std::string_view manifestPath, std::string* reason = nullptr);

std::filesystem::path MetaPathOf(const std::filesystem::path& zipPath);
std::filesystem::path WorkerTempPathOf(const std::filesystem::path& zipPath, int worker);

}  // namespace Halfday::DownloadVideo
