// halfday-sheet and its conversion: the export address from key and sheet id, CSV to JSON rows
// (quotes kept, every line-break form), and failures against a real local server that leave
// the old output as it was.
#include "authoring/sheet/CustomDataDownloader.h"
#include "authoring/sheet/SheetCsv.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/support/http/TestHttpServer.h"
#include "tools/halfday-sheet/SheetCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Halfday::Sheet::ToJson;

// The length matters: the address test below expects keys of 43 and 45 characters to be refused.
const std::string kKey(44, 'k');
// Serves both as the request path given to the server and as the file path under the served
// folder. It has no leading slash, because joining an absolute path with operator/ would drop the
// temporary folder in front of it.
constexpr const char* kExportPath = "feeds/download/spreadsheets/Export";

// Folds a failure into the returned text, so one table column can hold either the expected JSON or
// the expected error.
std::string Json(const std::string& csv) {
  std::string error;
  auto json = ToJson(csv, error);
  return json ? *json : "error: " + error;
}

TEST(SheetCsv, RowsBecomeObjectsInHeaderOrder) {
  struct Row {
    std::string csv;
    std::string json;
  };
  const Row rows[] = {
      {"Key,\"Name, full\",Age\nK1,\"Ann, B\",3", R"([{"Key":"K1","\"Name, full\"":"\"Ann, B\"","Age":"3"}])"},
      {"b,a\nx, y", R"([{"b":"x","a":" y"}])"},
      {"a,b\r\n1,2\r\n3,4\r\n", R"([{"a":"1","b":"2"},{"a":"3","b":"4"}])"},
      {"a,b\n1,2\n3,4\n", R"([{"a":"1","b":"2"},{"a":"3","b":"4"}])"},
      {"a,b\r1,2\r3,4", R"([{"a":"1","b":"2"},{"a":"3","b":"4"}])"},
      {"a,b\n\r1,2", R"([{"a":"1","b":"2"}])"},
      {"a,b\n1,2,extra", R"([{"a":"1","b":"2"}])"},
      {"only,header", "[]"},
      {"only,header\n", "[]"},
      {"a,b\n1", "error: line 2: 1 cell(s) under 2 column(s)"},
      {"a,b\n1,2\n\n3,4", "error: line 3: 1 cell(s) under 2 column(s)"},
      {"a,a\n1,2", "error: line 1: the column name 'a' is repeated"},
  };
  for (const auto& row : rows) EXPECT_EQ(Json(row.csv), row.json) << row.csv;
}

// The first cell holds 4,194,304 characters and then a comma inside its quotes, so a splitter that
// called itself for each character would run out of stack. Index 1 picks the data line after the
// header, and the quoted comma must not make a third cell.
TEST(SheetCsv, ALongQuotedLineSplitsWithoutRecursion) {
  std::string line = "a,b\n\"" + std::string(4 << 20, 'x') + ",\"," + std::string(1 << 20, 'y');
  auto cells = Halfday::Sheet::SplitCells(Halfday::Sheet::SplitLines(line)[1]);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[1].size(), std::size_t(1 << 20));
}

TEST(SheetAddress, BuiltFromKeyAndSheetIdWhichAreChecked) {
  Halfday::CustomDataDownloader sheet("https://sheets.example", kKey, "123");
  std::string error;
  EXPECT_TRUE(sheet.Check(error));
  EXPECT_EQ(sheet.spreadsheetDownloadUrl(),
            "https://sheets.example/feeds/download/spreadsheets/Export?key=" + kKey + "&exportFormat=csv&gid=123");
  EXPECT_EQ(sheet.spreadsheetViewUrl(), "https://sheets.example/spreadsheets/d/" + kKey + "/edit#gid=123");
  // The second key has the full 44 characters but ends in an ampersand, so it is the character
  // check that refuses it and not the length check. The others fail on a key one too short, a
  // letter in the sheet id, an empty sheet id and a key one too long.
  for (const auto& [key, gid] : std::vector<std::pair<std::string, std::string>>{
           {kKey.substr(1), "1"}, {kKey.substr(1) + "&", "1"}, {kKey, "1a"}, {kKey, ""}, {kKey + "k", "1"}})
    EXPECT_FALSE(Halfday::CustomDataDownloader("https://x", key, gid).Check(error)) << key << " " << gid;
}

// Gives each test its own served folder, a running local server and an output file that already
// has content. The tool runs in process through RunSheetTool, so its exit code and both streams
// can be read directly.
class SheetTool : public ::testing::Test {
 protected:
  SheetTool() {
    std::filesystem::create_directories(_temp / "served/feeds/download/spreadsheets");
    std::ofstream(_temp / "served" / kExportPath, std::ios::binary) << "Key,Text\nK1,Hello\nK2,\"Hi, you\"\n";
    std::ofstream(_temp / "served/raw.txt", std::ios::binary) << "raw text";
    // The file exists before any run, so a failed run that truncated, replaced or removed it would
    // show up in OutText.
    std::ofstream(Out(), std::ios::binary) << "old output";
    _server = std::make_unique<TestSupport::TestHttpServer>(_temp / "served");
  }
  // Stalled responses are released before the server goes, so that none is still being held while
  // it shuts down. The reset also ends the server before the folder it serves is removed.
  ~SheetTool() override {
    _server->ReleaseStalls();
    _server.reset();
  }
  std::filesystem::path Out() const { return _temp / "out.json"; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(_server->Port()); }
  int Tool(std::vector<std::string> args, std::string* stdoutText = nullptr, std::string* stderrText = nullptr) {
    std::ostringstream out, err;
    const int exit = Halfday::Tools::RunSheetTool(args, out, err);
    if (stdoutText) *stdoutText = out.str();
    if (stderrText) *stderrText = err.str();
    return exit;
  }
  // The base address is passed with a trailing slash here and without one in the bad-argument
  // test. The extra options go last, after the complete set of valid ones.
  std::vector<std::string> SheetArgs(std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"--base-url", Base() + "/", "--key", kKey, "--gid", "7", "--out", Out().string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  std::string OutText() const {
    std::ifstream in(Out(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Declared before the server because members are destroyed in reverse order, which keeps the
  // served folder alive for as long as the server.
  TestSupport::TempFolder _temp;
  std::unique_ptr<TestSupport::TestHttpServer> _server;
};

TEST_F(SheetTool, WritesTheSheetsRowsAndRawText) {
  std::string err;
  EXPECT_EQ(Tool(SheetArgs(), nullptr, &err), 0) << err;
  EXPECT_EQ(OutText(), R"([{"Key":"K1","Text":"Hello"},{"Key":"K2","Text":"\"Hi, you\""}])");
  // One run makes exactly one request for the sheet, with no probe or repeat.
  EXPECT_EQ(_server->RequestCount(kExportPath), 1);
  std::string out;
  // Without --out the text goes to standard output, and with --url it is passed on as it came,
  // with no conversion to JSON.
  EXPECT_EQ(Tool({"--url", Base() + "/raw.txt"}, &out), 0);
  EXPECT_EQ(out, "raw text");
}

TEST_F(SheetTool, FailuresKeepTheOldOutput) {
  struct Row {
    const char* what;
    TestSupport::HttpFault fault;
    std::vector<std::string> extra;
  };
  TestSupport::HttpFault error500;
  error500.status = 500;
  TestSupport::HttpFault dropped;
  dropped.dropAfterBytes = 5;
  TestSupport::HttpFault stalled;
  stalled.stallAfterBytes = 5;
  TestSupport::HttpFault toHttp;
  // The redirect target exists on the same server, and its one line would convert as a header
  // without rows. A followed redirect would therefore succeed and overwrite the output, so exit
  // code 1 shows that it was refused.
  toHttp.status = 302;
  toHttp.location = "/raw.txt";
  // The oversize row needs no fault, because the served sheet is 31 bytes long and the limit is
  // 10. The short timeout keeps the stalled row from holding up the test.
  const Row rows[] = {
      {"500", error500, {}},
      {"dropped body", dropped, {}},
      {"stall", stalled, {"--timeout", "0.3"}},
      {"oversize", {}, {"--max-bytes", "10"}},
      {"redirect to http", toHttp, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    _server->AddFault(kExportPath, row.fault);
    std::string err;
    EXPECT_EQ(Tool(SheetArgs(row.extra), nullptr, &err), 1);
    EXPECT_NE(err.find("Error: "), std::string::npos) << err;
    EXPECT_EQ(OutText(), "old output");
    // Frees the response still held by the stall row, then removes the fault so that the next row
    // meets only its own.
    _server->ReleaseStalls();
    _server->ClearFaults();
  }
  // A sheet that does not convert is no output either.
  std::ofstream(_temp / "served" / kExportPath, std::ios::binary) << "a,b\n1\n";
  std::string err;
  EXPECT_EQ(Tool(SheetArgs(), nullptr, &err), 1);
  EXPECT_NE(err.find("line 2"), std::string::npos) << err;
  EXPECT_EQ(OutText(), "old output");
}

TEST_F(SheetTool, BadArgumentsSendNothing) {
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--base-url", Base(), "--key", "short", "--gid", "7"},
      {"--base-url", Base(), "--key", kKey, "--gid", "seven"},
      {"--base-url", Base(), "--key", kKey},
      {"--url", "http://example.com/sheet"},
      {"--url", "ftp://127.0.0.1/x"},
      {"--url", Base() + "/raw.txt", "--key", kKey},
      {"--url", Base() + "/raw.txt", "--timeout", "-1"},
      {"--url", Base() + "/raw.txt", "--bogus"},
  };
  for (const auto& args : bad) {
    std::string err;
    EXPECT_EQ(Tool(args, nullptr, &err), 2) << ::testing::PrintToString(args);
    EXPECT_FALSE(err.empty());
  }
  EXPECT_TRUE(_server->Requests().empty());
  EXPECT_EQ(Tool({"--help"}), 0);
}

}  // namespace
