// Requests that go right: bodies, headers, ranges, files, parallel transfers, redirects and the
// schemes that are refused.
#include "HttpTestFixture.h"

#include "engine/http/ContentRange.h"

#include <mutex>

namespace HttpTests {
namespace {

using Engine::HttpOutcome;

class HttpClientTest : public HttpFixture {};

// Header names are looked up in lower and upper case on purpose: the lookup must ignore case, as
// HTTP does.
TEST_F(HttpClientTest, GetKeepsTheBodyInMemoryWithItsHeaders) {
  auto response = Finish(client->Get(Url("data.bin")));
  ASSERT_EQ(response.Outcome, HttpOutcome::Success) << response.Error;
  EXPECT_EQ(response.StatusCode, 200);
  EXPECT_EQ(response.Body, Data());
  EXPECT_EQ(response.DownloadedBytes, static_cast<std::int64_t>(kSize));
  EXPECT_EQ(response.Headers.Get("content-length"), std::to_string(kSize));
  EXPECT_EQ(response.Headers.Get("CONTENT-TYPE"), "application/octet-stream");
  EXPECT_TRUE(response.Error.empty());
}

// The length in the header describes the body a GET would bring, so it is the full size while no
// bytes are counted as downloaded.
TEST_F(HttpClientTest, HeadGivesTheLengthWithoutABody) {
  auto response = Finish(client->Head(Url("data.bin"), 30s));
  ASSERT_EQ(response.Outcome, HttpOutcome::Success) << response.Error;
  EXPECT_EQ(response.Headers.Get("Content-Length"), std::to_string(kSize));
  EXPECT_TRUE(response.Body.empty());
  EXPECT_EQ(response.DownloadedBytes, 0);
  ASSERT_EQ(server->Requests().size(), 1u);
  EXPECT_EQ(server->Requests()[0].method, "HEAD");
}

TEST_F(HttpClientTest, RequestHeadersAreSentAsGivenAndNothingIsAdded) {
  // The hook writes seen while the server handles a request and the test body reads it, so both
  // sides take this mutex.
  std::mutex mutex;
  std::map<std::string, std::string> seen;
  server->SetHook([&](const TestSupport::HttpServerRequest& r) -> std::optional<TestSupport::HttpFault> {
    std::lock_guard lock(mutex);
    seen = r.headers;
    // No fault is returned, so the hook only observes and the request is answered normally.
    return std::nullopt;
  });
  auto plain = Finish(client->Get(Url("data.bin")));
  ASSERT_TRUE(plain.Succeeded());
  {
    // This lock must end with its block. If it were still held during the next request, the hook
    // would wait for the mutex while Finish waited for the answer.
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen.count("accept-encoding"), 0u) << "the client must not ask for compressed bodies";
    EXPECT_EQ(seen.count("range"), 0u);
  }
  auto ranged = Finish(client->Get(Url("data.bin"), {{"Range", "bytes=10-19"}, {"Accept-Encoding", "identity"}}));
  ASSERT_TRUE(ranged.Succeeded());
  std::lock_guard lock(mutex);
  EXPECT_EQ(seen["range"], "bytes=10-19");
  EXPECT_EQ(seen["accept-encoding"], "identity");
}

// The server's own range answers, seen through the client.
TEST_F(HttpClientTest, RangesAreAnsweredWithTheRightSliceAndContentRange) {
  const std::int64_t n = static_cast<std::int64_t>(kSize);
  struct Case {
    std::string range;
    long status;
    std::int64_t first;
    std::int64_t length;
  };
  // Range ends are inclusive, so "0-99" is 100 bytes, and "-50" means the last 50 bytes, starting
  // at n - 50. A range the server does not honour gets status 200 and the whole file, which is why
  // status and length are checked together.
  const Case cases[] = {
      {"bytes=0-99", 206, 0, 100},
      {"bytes=100-", 206, 100, n - 100},
      {"bytes=-50", 206, n - 50, 50},
      {"bytes=1000-999999999", 206, 1000, n - 1000},  // clamped, never read past the file
      {"bytes=" + std::to_string(n - 1) + "-" + std::to_string(n - 1), 206, n - 1, 1},
      {"bytes=5-1", 200, 0, n},       // not understood: the whole file
      {"bytes=0-1,5-6", 200, 0, n},   // several ranges: the whole file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    auto response = Finish(client->Get(Url("data.bin"), {{"Range", c.range}}));
    ASSERT_EQ(response.Outcome, HttpOutcome::Success) << response.Error;
    EXPECT_EQ(response.StatusCode, c.status);
    EXPECT_EQ(response.Body, Data().substr(static_cast<std::size_t>(c.first), static_cast<std::size_t>(c.length)));
    if (c.status == 206) {
      auto range = Engine::ParseContentRange(response.Headers.Get("Content-Range").value_or(""));
      ASSERT_TRUE(range);
      EXPECT_EQ(range->First, c.first);
      EXPECT_EQ(range->Length(), c.length);
      EXPECT_EQ(range->Total, n);
    } else {
      // A caller can tell a whole file from a slice by the absence of this header as well as by
      // the status.
      EXPECT_FALSE(response.Headers.Has("Content-Range"));
    }
  }
}

TEST_F(HttpClientTest, UnsatisfiableRangeIsAnHttpErrorWithTheLength) {
  // The first range starts at kSize, one past the last valid index kSize - 1. The second asks for
  // the last zero bytes. Neither selects a byte that could be sent.
  for (std::string range : {"bytes=" + std::to_string(kSize) + "-", std::string("bytes=-0")}) {
    SCOPED_TRACE(range);
    auto response = Finish(client->Get(Url("data.bin"), {{"Range", range}}));
    EXPECT_EQ(response.Outcome, HttpOutcome::HttpError);
    EXPECT_EQ(response.StatusCode, 416);
    // This form carries the length without a range, and ParseContentRange refuses it, so the raw
    // header text is compared.
    EXPECT_EQ(response.Headers.Get("Content-Range"), "bytes */" + std::to_string(kSize));
  }
}

// The old file is shorter and different, so matching Data() proves full replacement. The ".part"
// file holds the transfer while it runs and must be gone once it succeeds.
TEST_F(HttpClientTest, DownloadGoesStraightToTheFileAndReplacesAnOldOne) {
  WriteFile(Out("data.bin"), "old contents");
  auto response = Finish(client->Download(Url("data.bin"), Out("data.bin")));
  ASSERT_EQ(response.Outcome, HttpOutcome::Success) << response.Error;
  EXPECT_TRUE(response.Body.empty());
  EXPECT_EQ(response.DownloadedBytes, static_cast<std::int64_t>(kSize));
  EXPECT_EQ(ReadFile(Out("data.bin")), Data());
  EXPECT_FALSE(fs::exists(Out("data.bin.part")));
}

// With no body bytes there is nothing to write, yet success must still leave a file; creation
// cannot depend on data arriving.
TEST_F(HttpClientTest, EmptyBodyMakesAnEmptyFile) {
  WriteFile(server->Root() / "empty.bin", "");
  auto response = Finish(client->Download(Url("empty.bin"), Out("empty.bin")));
  ASSERT_EQ(response.Outcome, HttpOutcome::Success) << response.Error;
  ASSERT_TRUE(fs::exists(Out("empty.bin")));
  EXPECT_EQ(fs::file_size(Out("empty.bin")), 0u);
}

TEST_F(HttpClientTest, FileInAMissingFolderIsAFileError) {
  auto response = Finish(client->Download(Url("data.bin"), Out("no/such/folder/data.bin")));
  EXPECT_EQ(response.Outcome, HttpOutcome::FileError);
  EXPECT_NE(response.Error.find("cannot create"), std::string::npos) << response.Error;
  // A count of zero shows that the output file is opened before anything is sent, so a bad
  // destination costs no transfer.
  EXPECT_EQ(server->RequestCount("data.bin"), 0);
}

TEST_F(HttpClientTest, ParallelRangedDownloadsAssembleTheFile) {
  constexpr int kParts = 4;
  const std::size_t part = kSize / kParts;
  std::vector<Engine::HttpRequest> requests;
  for (int i = 0; i < kParts; ++i) {
    std::size_t first = i * part;
    // The last part also takes the remainder of the division. With a size of 10 and 4 parts, part
    // is 2 and the ranges are 0-1, 2-3, 4-5 and 6-9.
    std::size_t last = i == kParts - 1 ? kSize - 1 : first + part - 1;
    Engine::HttpRequestOptions o;
    o.Url = Url("data.bin");
    o.Headers.Add("Range", "bytes=" + std::to_string(first) + "-" + std::to_string(last));
    // Each request writes its own file, so parallel transfers never share an output.
    o.File = Out("part" + std::to_string(i));
    o.SyncFile = false;
    o.Timeout = 120s;
    requests.push_back(client->Send(std::move(o)));
  }
  // An upper bound and not an exact count, because some of the transfers may already have
  // finished.
  EXPECT_LE(client->ActiveCount(), kParts);
  std::string assembled;
  for (int i = 0; i < kParts; ++i) {
    // Parts are collected by index, so the joined text is in file order whatever order the
    // transfers finish in.
    auto response = Finish(requests[static_cast<std::size_t>(i)]);
    ASSERT_EQ(response.Outcome, HttpOutcome::Success) << response.Error;
    EXPECT_EQ(response.StatusCode, 206);
    assembled += ReadFile(Out("part" + std::to_string(i)));
  }
  EXPECT_EQ(assembled, Data());
  EXPECT_EQ(server->RequestCount("data.bin"), kParts);
  EXPECT_EQ(client->ActiveCount(), 0);
}

// The first answer carries a Location header and the second does not, so its absence at the end
// shows that headers of the intermediate answer were dropped.
TEST_F(HttpClientTest, RedirectsAreFollowedWithinTheLimit) {
  TestSupport::HttpFault hop;
  hop.status = 302;
  hop.location = "/sub/small.txt";
  server->AddFault("start", hop);
  auto response = Finish(client->Get(Url("start")));
  ASSERT_EQ(response.Outcome, HttpOutcome::Success) << response.Error;
  EXPECT_EQ(response.StatusCode, 200);
  EXPECT_EQ(response.Body, "hello");
  EXPECT_EQ(response.Headers.Get("Content-Length"), "5") << "headers are the final answer's";
  EXPECT_FALSE(response.Headers.Has("Location"));
}

TEST_F(HttpClientTest, RedirectLoopIsATransportError) {
  TestSupport::HttpFault loop;
  loop.status = 302;
  loop.location = "/loop";
  // The count of -1 keeps the fault in force for every request, where a single use would let the
  // loop end.
  server->AddFault("loop", loop, -1);
  Engine::HttpRequestOptions o;
  o.Url = Url("loop");
  o.MaxRedirects = 3;
  auto response = Finish(client->Send(o));
  EXPECT_EQ(response.Outcome, HttpOutcome::TransportError);
  // Three redirects may be followed, so the server sees the first request plus three more; the
  // fourth redirect is the one refused.
  EXPECT_EQ(server->RequestCount("loop"), 4);
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreAllowedRedirectsIncluded) {
  for (std::string url : {std::string("file:///etc/hostname"), "ftp://127.0.0.1:" + std::to_string(server->Port()) + "/x",
                          std::string("gopher://127.0.0.1/")}) {
    SCOPED_TRACE(url);
    auto response = Finish(client->Get(url));
    EXPECT_EQ(response.Outcome, HttpOutcome::TransportError);
    EXPECT_TRUE(response.Body.empty());
  }
  // The starting address is plain http and passes the scheme check, so this covers the separate
  // check needed on a redirect's target.
  TestSupport::HttpFault toFile;
  toFile.status = 302;
  toFile.location = "file:///etc/hostname";
  server->AddFault("escape", toFile);
  auto response = Finish(client->Get(Url("escape")));
  EXPECT_EQ(response.Outcome, HttpOutcome::TransportError);
  EXPECT_TRUE(response.Body.empty());
}

TEST_F(HttpClientTest, RefusedConnectionIsATransportErrorWithoutStatus) {
  // The address is built first because the server is gone after the next step.
  std::string url = Url("data.bin");
  server.reset();  // nobody listens on that port any more
  auto response = Finish(client->Get(url));
  EXPECT_EQ(response.Outcome, HttpOutcome::TransportError);
  // Status 0 means no answer arrived at all, which sets this apart from an HTTP error.
  EXPECT_EQ(response.StatusCode, 0);
  EXPECT_FALSE(response.Error.empty());
}

// The transfer itself worked, so the outcome is HttpError and not TransportError, and the server's
// explanation stays readable in Body.
TEST_F(HttpClientTest, MissingFileIsAnHttpErrorWithItsBody) {
  auto response = Finish(client->Get(Url("nothing-here")));
  EXPECT_EQ(response.Outcome, HttpOutcome::HttpError);
  EXPECT_EQ(response.StatusCode, 404);
  EXPECT_EQ(response.Body, "not found\n");
  EXPECT_EQ(response.Error, "HTTP error 404");
}

TEST_F(HttpClientTest, ServerRefusesPathsOutsideItsFolder) {
  // The file really exists next to the server's root, so a path that escaped would be answered
  // with 200 and not fail by accident.
  WriteFile(server->Root().parent_path() / "secret.txt", "secret");
  for (std::string path : {"../secret.txt", "%2e%2e/secret.txt", "sub/../../secret.txt"}) {
    SCOPED_TRACE(path);
    // The address is put together by hand so that the dots and percent signs reach the client
    // exactly as written in the table.
    auto response = Finish(client->Get("http://127.0.0.1:" + std::to_string(server->Port()) + "/" + path));
    EXPECT_EQ(response.StatusCode, 404);
  }
}

}  // namespace
}  // namespace HttpTests
