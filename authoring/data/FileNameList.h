#pragma once
// The file names of a folder tree as text, one per line: names or paths relative to the root,
// with or without their type, filtered by type. Hidden files (a leading ".") and anything that
// is not a regular file are passed over when asked; symlinked folders are never entered.
#include "authoring/common/ToolReport.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halfday {

class FileNameList {
 public:
  explicit FileNameList(ToolReport& report) : _report(report) {}

  std::string rootPath;
  std::string extensionsCsv;
  bool namesOnly = true;
  bool includeExtension = false;
  bool ignoreHiddenAndSystem = true;
  std::string preview;

  // False after the error line; preview keeps its old value then.
  bool Generate();
  bool SaveToPath(const std::filesystem::path& path);

  static std::optional<std::vector<std::string>> ParseExtensions(std::string_view text);
  static std::optional<std::string> NormalizeExt(std::string_view text);
  static std::size_t CountLines(std::string_view text);

 private:
  std::optional<std::string> BuildFileNameList(const std::optional<std::vector<std::string>>& allowed);

  ToolReport& _report;
};

}  // namespace Halfday
