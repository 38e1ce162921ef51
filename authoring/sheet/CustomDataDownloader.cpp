/*
 * Builds a sheet's export and view addresses from a document key and sheet id, fetches the CSV
 * over HTTP and passes it on for conversion to JSON. Check and IsAllowedSheetAddress are separate
 * steps that Download does not run itself, so a caller makes them first. Failures come back as
 * nullopt with the reason in the report, or as false with the reason in a string.
 */
#include "authoring/sheet/CustomDataDownloader.h"

#include "authoring/sheet/SheetCsv.h"
#include "engine/http/HttpClient.h"

#include <algorithm>
#include <cctype>

namespace Halfday {

namespace {

// The host has to end at the end of the text, a ':' or a '/', so localhost:8080 matches and
// localhosting does not.
bool StartsWithHost(const std::string& rest, const std::string& host) {
  return rest.starts_with(host) && (rest.size() == host.size() || rest[host.size()] == ':' || rest[host.size()] == '/');
}

}  // namespace

bool IsAllowedSheetAddress(const std::string& url, std::string& error) {
  if (url.starts_with("https://") && url.size() > 8) return true;
  if (url.starts_with("http://")) {
    const std::string rest = url.substr(7);
    if (StartsWithHost(rest, "127.0.0.1") || StartsWithHost(rest, "localhost") || StartsWithHost(rest, "[::1]"))
      return true;
  }
  error = "'" + url + "' is not an https address";
  return false;
}

std::optional<std::string> DownloadSheetText(const std::string& url, const SheetDownloadLimits& limits,
                                             ToolReport& report) {
  Engine::HttpClient client;
  Engine::HttpRequestOptions options;
  options.Url = url;
  options.Timeout = limits.Timeout;
  options.MaxBodyBytes = limits.MaxBodyBytes;
  // This holds even when the first address was plain http to this machine.
  options.RedirectProtocols = "https";
  auto request = client.Send(options);
  // The time-out bounds the transfer; the wait only backs it up.
  request.Wait(limits.Timeout + std::chrono::seconds(5));
  const auto response = request.Response();
  // InProgress at this point means the wait ran out before the transfer ended; the abort keeps
  // such a request from running on.
  if (!response.Succeeded()) {
    request.Abort();
    report.Error("Error: " + url + ": " + (response.Outcome == Engine::HttpOutcome::InProgress
                                                ? std::string("no answer in time")
                                                : response.ErrorText()));
    return std::nullopt;
  }
  return response.Body;
}

CustomDataDownloader::CustomDataDownloader(std::string serviceAddress, std::string spreadSheetKey, std::string sheetId)
    : documentKey(std::move(spreadSheetKey)), gid(std::move(sheetId)) {
  // Key and id are joined in without escaping, which relies on Check admitting no character that
  // has a meaning in a query.
  _downloadUrl = serviceAddress + "/feeds/download/spreadsheets/Export?key=" + documentKey + "&exportFormat=csv&gid=" + gid;
  _viewUrl = serviceAddress + "/spreadsheets/d/" + documentKey + "/edit#gid=" + gid;
}

bool CustomDataDownloader::Check(std::string& error) const {
  const bool keyOk = documentKey.size() == 44 && std::all_of(documentKey.begin(), documentKey.end(), [](char c) {
                       // The cast matters: isalnum is undefined for a negative char, which a
                       // non-ASCII byte can be.
                       return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
                     });
  if (!keyOk) {
    error = "the document key must be 44 letters, digits, '-' or '_'";
    return false;
  }
  // One to 18 digits pass; an empty or longer id gets the same message as one with letters.
  if (gid.empty() || gid.size() > 18 || !std::all_of(gid.begin(), gid.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    error = "the sheet id (gid) must be digits";
    return false;
  }
  return true;
}

std::optional<std::string> CustomDataDownloader::Download(const SheetDownloadLimits& limits, ToolReport& report) const {
  auto text = DownloadSheetText(_downloadUrl, limits, report);
  if (!text) return std::nullopt;
  return PraseTranslation(*text, report, false);
}

std::optional<std::string> CustomDataDownloader::PraseTranslation(const std::string& rawCsv, ToolReport& report,
                                                                  bool verbose) {
  if (verbose) {
    report.Log("Load customdata " + rawCsv);
    const auto lines = Sheet::SplitLines(rawCsv);
    // Taking front() holds for empty text too, since SplitLines returns at least one line.
    for (const auto& name : Sheet::SplitCells(lines.front())) report.Log(name);
    for (const auto& line : lines) report.Log("line _ " + std::string(line));
  }
  std::string error;
  auto json = Sheet::ToJson(rawCsv, error);
  if (!json) report.Error("the sheet does not convert: " + error);
  return json;
}

}  // namespace Halfday
