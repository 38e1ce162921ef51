/*
 * Turns a manifest path into the download address and the local places of one pack, refusing paths
 * that could lead outside the "Videos" folder. ResolvePackFile runs the check first and builds the
 * paths after it; the builders themselves check nothing. The address keeps the resolution folder
 * while the local paths drop it, so equal names under two resolutions share one local place.
 */
#include "content/videopacks/PackPaths.h"

#include <fmt/format.h>

namespace Halfday::DownloadVideo {

// Cuts at the first slash only: "r720/a/b.zip" gives "a/b.zip", and a path without a slash comes
// back whole.
std::string StripResolutionFolder(std::string_view manifestPath) {
  auto slash = manifestPath.find('/');
  if (slash == std::string_view::npos) return std::string(manifestPath);
  return std::string(manifestPath.substr(slash + 1));
}

bool IsSafeRelativePath(std::string_view path, std::string* reason) {
  auto refuse = [&](const char* why) {
    if (reason) *reason = why;
    return false;
  };
  if (path.empty()) return refuse("empty path");
  std::size_t start = 0;
  while (true) {
    auto end = path.find('/', start);
    std::string_view segment = path.substr(start, end == std::string_view::npos ? path.size() - start : end - start);
    // Catches a leading, trailing or doubled slash.
    if (segment.empty()) return refuse("empty segment");
    if (segment == "." || segment == "..") return refuse("dot segment");
    for (unsigned char c : segment) {
      if (c < 0x20 || c == 0x7f) return refuse("control character");
      if (c == '\\' || c == ':') return refuse("backslash or colon");
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

bool IsSafeManifestPath(std::string_view path, std::string* reason) {
  auto refuse = [&](const char* why) {
    if (reason) *reason = why;
    return false;
  };
  if (!IsSafeRelativePath(path, reason)) return false;
  std::string relative = StripResolutionFolder(path);
  std::string extract = relative;
  // Searches from the start after each cut, since a cut can join a new ".zip": "a.z.zipip" becomes
  // "a.zip", then "a". GetExtractPath must strip the same way, or this check covers a different
  // folder.
  for (auto at = extract.find(".zip"); at != std::string::npos; at = extract.find(".zip")) extract.erase(at, 4);
  if (extract.empty() || extract == relative) return refuse("the extraction folder would be the zip itself");
  // Every segment of the extraction folder must stay a name too ("a.zip/.zip" -> "a/").
  if (extract.back() == '/' || extract.front() == '/' || extract.find("//") != std::string::npos)
    return refuse("the extraction folder has an empty segment");
  // Stripping can create dot segments the first check could not see: "...zip" becomes "..".
  for (std::size_t s = 0;;) {
    auto e = extract.find('/', s);
    std::string_view seg = std::string_view(extract).substr(s, e == std::string::npos ? std::string::npos : e - s);
    if (seg == "." || seg == "..") return refuse("the extraction folder has a dot segment");
    if (e == std::string::npos) break;
    s = e + 1;
  }
  return true;
}

std::string PercentEncodePath(std::string_view path) {
  std::string out;
  // Unsigned, so bytes above 0x7F format as two hex digits; a space becomes "%20".
  for (unsigned char c : path) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                c == '_' || c == '.' || c == '~' || c == '/';
    if (keep) out += static_cast<char>(c);
    else out += fmt::format("%{:02X}", c);
  }
  return out;
}

std::string BuildPackUrl(std::string_view manifestUrl, std::string_view manifestPath) {
  static constexpr std::string_view kManifestName = "videos_zip_manifest.json";
  std::string encoded = PercentEncodePath(manifestPath);
  std::string url(manifestUrl);
  // The search resumes behind the inserted text, so a pack path containing the manifest name
  // cannot loop forever. An address without that name is returned unchanged.
  for (auto at = url.find(kManifestName); at != std::string::npos; at = url.find(kManifestName, at + encoded.size()))
    url.replace(at, kManifestName.size(), encoded);
  return url;
}

std::filesystem::path GetZipLocalPath(const std::filesystem::path& dataPath, std::string_view relativePath) {
  // Needs a checked relative path: joining an absolute one would discard dataPath and "Videos".
  return dataPath / "Videos" / std::string(relativePath);
}

std::filesystem::path GetExtractPath(const std::filesystem::path& dataPath, std::string_view relativePath) {
  std::string stripped(relativePath);
  for (auto at = stripped.find(".zip"); at != std::string::npos; at = stripped.find(".zip")) stripped.erase(at, 4);
  return dataPath / "Videos" / stripped;
}

std::string FileNameOf(std::string_view relativePath) {
  auto slash = relativePath.rfind('/');
  return std::string(slash == std::string_view::npos ? relativePath : relativePath.substr(slash + 1));
}

std::optional<PackFile> ResolvePackFile(const std::filesystem::path& dataPath, std::string_view manifestUrl,
                                        std::string_view manifestPath, std::string* reason) {
  if (!IsSafeManifestPath(manifestPath, reason)) return std::nullopt;
  PackFile file;
  file.relative = StripResolutionFolder(manifestPath);
  file.zip = GetZipLocalPath(dataPath, file.relative);
  file.extract = GetExtractPath(dataPath, file.relative);
  file.url = BuildPackUrl(manifestUrl, manifestPath);
  return file;
}

std::filesystem::path MetaPathOf(const std::filesystem::path& zipPath) {
  // Appended, not swapped for the extension: "a.zip" gives "a.zip.meta".
  return std::filesystem::path(zipPath.string() + ".meta");
}

std::filesystem::path WorkerTempPathOf(const std::filesystem::path& zipPath, int worker) {
  return std::filesystem::path(fmt::format("{}.worker_{}.tmp", zipPath.string(), worker));
}

}  // namespace Halfday::DownloadVideo
