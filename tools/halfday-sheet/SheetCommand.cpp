/*
 * Turns the arguments into one address, downloads the text there and writes it to stdout or a
 * file. For a sheet, CustomDataDownloader checks the three parts, builds the address and later
 * converts the downloaded text; with --url the text passes through unchanged. Argument and address
 * checks return 2 and come before the download, so nothing has been sent by then; a failure from
 * the download on returns 1.
 */
#include "tools/halfday-sheet/SheetCommand.h"

#include "authoring/common/ToolArguments.h"
#include "authoring/common/ToolReport.h"
#include "authoring/sheet/CustomDataDownloader.h"
#include "engine/files/AtomicFile.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace Halfday::Tools {

namespace {

constexpr const char* kUsage =
    "usage: halfday-sheet (--base-url U --key K --gid G | --url U) [--out FILE] [--timeout SECONDS]\n"
    "                     [--max-bytes N] [--verbose]\n"
    "  --base-url U --key K --gid G  the sheet's CSV export (U/feeds/download/spreadsheets/Export) as JSON rows\n"
    "  --url U                       the text at U as it is\n"
    "https only (plain http only to this machine). The output file is replaced only after the whole\n"
    "download and conversion. Exit 0 done, 1 failed, 2 bad arguments (nothing sent).\n";

}  // namespace

int RunSheetTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Looked for before parsing, so --help works next to options that would be refused. The comma
  // operator prints first and then yields the exit code, as in the error returns below.
  if (std::find(args.begin(), args.end(), std::string("--help")) != args.end()) return out << kUsage, 0;
  ToolArguments parsed;
  std::string error;
  const OptionSpec spec{{"--base-url", "--key", "--gid", "--url", "--out", "--timeout", "--max-bytes"}, {"--verbose"}};
  if (!parsed.Parse(args, spec, error)) return err << "halfday-sheet: " << error << '\n' << kUsage, 2;
  const bool bySheet = parsed.Has("--base-url") || parsed.Has("--key") || parsed.Has("--gid");
  // The equality catches two mistakes at once: neither form given (false == false) and both mixed
  // (true == true). The second half refuses a sheet with only some of its three options, since one
  // of them is enough to set bySheet.
  if (bySheet == parsed.Has("--url") ||
      (bySheet && !(parsed.Has("--base-url") && parsed.Has("--key") && parsed.Has("--gid"))))
    return err << "halfday-sheet: give --base-url, --key and --gid, or --url\n" << kUsage, 2;

  SheetDownloadLimits limits;
  if (auto timeout = parsed.Value("--timeout")) {
    auto seconds = ParseOptionNumber(*timeout);
    if (!seconds || *seconds <= 0 || *seconds > 3600) return err << "halfday-sheet: --timeout needs 0 < SECONDS <= 3600\n", 2;
    // Fractions of a second count, to the nearest millisecond: 2.5 becomes 2500.
    limits.Timeout = std::chrono::milliseconds(std::llround(*seconds * 1000));
  }
  if (auto cap = parsed.Value("--max-bytes")) {
    auto bytes = ParseOptionNumber(*cap);
    // The number is parsed as floating point, so floor refuses values such as 1.5, and the 1e12
    // ceiling stays where a double still holds each whole number exactly, so the cast below loses
    // nothing.
    if (!bytes || *bytes < 1 || *bytes != std::floor(*bytes) || *bytes > 1e12)
      return err << "halfday-sheet: --max-bytes needs a whole number of bytes\n", 2;
    limits.MaxBodyBytes = std::int64_t(*bytes);
  }

  std::string url;
  std::optional<CustomDataDownloader> sheet;
  if (bySheet) {
    // The export path follows U after a slash, so all slashes at the end of U go first: `base//`
    // becomes `base`.
    std::string base = *parsed.Value("--base-url");
    while (base.ends_with("/")) base.pop_back();
    sheet.emplace(base, *parsed.Value("--key"), *parsed.Value("--gid"));
    if (!sheet->Check(error)) return err << "halfday-sheet: " << error << "; nothing sent\n", 2;
    url = sheet->spreadsheetDownloadUrl();
  } else {
    url = *parsed.Value("--url");
  }
  // Both forms pass here, so a built sheet address is held to the same rule as one given with
  // --url.
  if (!IsAllowedSheetAddress(url, error)) return err << "halfday-sheet: " << error << "; nothing sent\n", 2;

  const auto file = parsed.Value("--out");
  // Only the result goes to stdout; the tool's lines go with the errors.
  ToolReport report(err);
  auto text = DownloadSheetText(url, limits, report);
  // `sheet` is filled only in the sheet form and so also tells which form was asked for. The
  // conversion can fail too and leave text empty, which is why the check for exit 1 comes after
  // it.
  if (text && sheet) text = CustomDataDownloader::PraseTranslation(*text, report, parsed.Flag("--verbose"));
  else if (text && parsed.Flag("--verbose")) report.Log("Downloaded Data:\n" + *text);
  if (!text) return 1;
  if (!file) {
    out << *text;
    return 0;
  }
  // Reached only with the complete result in memory, so a failed download or conversion leaves an
  // existing output file as it was.
  if (!Engine::Files::ReplaceFile(*file, *text, &error)) return err << "halfday-sheet: " << error << '\n', 1;
  return 0;
}

}  // namespace Halfday::Tools
