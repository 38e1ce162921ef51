#pragma once
// One sheet of an online spreadsheet, fetched as CSV from the service's export address and
// converted to JSON (SheetCsv.h). The document key and sheet id are checked before anything is
// sent, since the address is built from them; the address must be https (plain http only to this
// machine, for tests), and so must every redirect. A download has a time-out and a size cap.
#include "authoring/common/ToolReport.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace Halfday {

struct SheetDownloadLimits {
  std::chrono::milliseconds Timeout{30000};
  std::int64_t MaxBodyBytes = 64ll << 20;
};

// False with `error` when the address is not https (or http to 127.0.0.1, ::1 or localhost).
bool IsAllowedSheetAddress(const std::string& url, std::string& error);
// The body of a GET, or nullopt after an error line naming the address and the failure.
std::optional<std::string> DownloadSheetText(const std::string& url, const SheetDownloadLimits& limits,
                                             ToolReport& report);

class CustomDataDownloader {
 public:
  // `serviceAddress`: the service's web address, without a trailing slash.
  CustomDataDownloader(std::string serviceAddress, std::string spreadSheetKey, std::string gid);

  // False with `error` for a key that is not 44 of [A-Za-z0-9_-] or a sheet id that is not digits.
  bool Check(std::string& error) const;
  const std::string& spreadsheetDownloadUrl() const { return _downloadUrl; }
  const std::string& spreadsheetViewUrl() const { return _viewUrl; }

  // The sheet as JSON; nullopt after an error line.
  std::optional<std::string> Download(const SheetDownloadLimits& limits, ToolReport& report) const;
  // The conversion of one text; nullopt after an error line.
  static std::optional<std::string> PraseTranslation(const std::string& rawCsv, ToolReport& report, bool verbose);

 private:
  std::string documentKey;
  std::string gid;
  std::string _downloadUrl;
  std::string _viewUrl;
};

}  // namespace Halfday
