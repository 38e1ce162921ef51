// Each way the server can misbehave, seen by the client as the right kind of result; and a
// download to a file that does not succeed never leaves a file that claims to be complete.
#include "HttpTestFixture.h"

#include "engine/http/ContentRange.h"

namespace HttpTests {
namespace {

using Engine::HttpOutcome;
using TestSupport::HttpFault;

class HttpFaultTest : public HttpFixture {};

// One row of the table: the fault to inject, the range to ask for, and the result the client must
// report.
struct FaultCase {
  const char* name;
  HttpFault fault;
  std::string range;  // asked for, "" for the whole file
  HttpOutcome outcome;
  long status;
  std::int64_t downloaded;  // -1: not checked
};

std::vector<FaultCase> FaultCases() {
  const std::int64_t size = HttpFixture::kSize;
  // Applies a setter to a default HttpFault, so each row states just the field that departs from
  // normal behaviour.
  auto fault = [](auto set) {
    HttpFault f;
    set(f);
    return f;
  };
  // Drops keep status 200 or 206 because the headers arrived before the connection broke. For
  // "bytes=0-99" the full body is 100 bytes: a bodyDelta of -10 gives 90 and +10 gives 110. A
  // Content-Length 10 too small also gives 90, since the client stops at the announced length. One
  // that is 100 too large leaves the client waiting for bytes that never come, hence the transport
  // error after the whole file.
  return {
      {"status 500", fault([](HttpFault& f) { f.status = 500; }), "", HttpOutcome::HttpError, 500, -1},
      {"status 503 on a range", fault([](HttpFault& f) { f.status = 503; }), "bytes=0-99", HttpOutcome::HttpError, 503, -1},
      {"status 403", fault([](HttpFault& f) { f.status = 403; }), "", HttpOutcome::HttpError, 403, -1},
      {"dropped mid-body", fault([](HttpFault& f) { f.dropAfterBytes = 1000; }), "", HttpOutcome::TransportError, 200, 1000},
      {"dropped mid-range", fault([](HttpFault& f) { f.dropAfterBytes = 10; }), "bytes=0-99", HttpOutcome::TransportError, 206, 10},
      {"dropped before the body", fault([](HttpFault& f) { f.dropAfterBytes = 0; }), "", HttpOutcome::TransportError, 200, 0},
      {"Content-Length longer than the body", fault([](HttpFault& f) { f.contentLengthDelta = 100; }), "",
       HttpOutcome::TransportError, 200, size},
      // The answers below are complete as far as HTTP goes: the caller must check them.
      {"200 with the whole file instead of 206", fault([](HttpFault& f) { f.ignoreRange = true; }), "bytes=0-99",
       HttpOutcome::Success, 200, size},
      {"short body", fault([](HttpFault& f) { f.bodyDelta = -10; }), "bytes=0-99", HttpOutcome::Success, 206, 90},
      {"long body", fault([](HttpFault& f) { f.bodyDelta = 10; }), "bytes=0-99", HttpOutcome::Success, 206, 110},
      {"Content-Length shorter than the body", fault([](HttpFault& f) { f.contentLengthDelta = -10; }), "bytes=0-99",
       HttpOutcome::Success, 206, 90},
      {"body ends at close", fault([](HttpFault& f) { f.omitContentLength = true; }), "", HttpOutcome::Success, 200, size},
  };
}

TEST_F(HttpFaultTest, EachFaultIsTheRightKindOfResultInMemoryAndInAFile) {
  int n = 0;
  for (const auto& c : FaultCases()) {
    for (bool toFile : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (toFile ? " (file)" : " (memory)"));
      std::string path = "data.bin";
      // Added anew for each pass, because a fault added without a count is used up by one request.
      server->AddFault(path, c.fault);
      Engine::HttpRequestOptions o;
      o.Url = Url(path);
      o.Timeout = 20s;
      if (!c.range.empty()) o.Headers.Add("Range", c.range);
      // The number grows on every pass, so a file left by an earlier case cannot be mistaken for
      // this one's.
      fs::path file = Out("f" + std::to_string(n++));
      if (toFile) o.File = file;
      auto response = Finish(client->Send(o));
      EXPECT_EQ(response.Outcome, c.outcome) << Engine::HttpOutcomeName(response.Outcome) << ": " << response.Error;
      EXPECT_EQ(response.StatusCode, c.status);
      if (c.downloaded >= 0) {
        EXPECT_EQ(response.DownloadedBytes, c.downloaded);
      }
      EXPECT_EQ(response.Error.empty(), c.outcome == HttpOutcome::Success);
      // Checked in both modes and for every outcome: neither success nor failure may leave the
      // partial file behind.
      EXPECT_FALSE(fs::exists(file.string() + ".part"));
      if (!toFile) continue;
      EXPECT_EQ(fs::exists(file), c.outcome == HttpOutcome::Success) << "only a finished transfer makes the file";
      // No file is made for an HTTP error, so its page must be found in Body even though a file
      // was requested.
      if (c.outcome == HttpOutcome::HttpError) {
        EXPECT_FALSE(response.Body.empty()) << "the error body is kept apart";
      }
    }
  }
}

TEST_F(HttpFaultTest, HeadFaultsShowInItsStatusAndLength) {
  HttpFault noLength;
  noLength.omitContentLength = true;
  HttpFault wrongLength;
  wrongLength.contentLengthDelta = 5;
  HttpFault failing;
  failing.status = 500;
  // Faults for one path queue up and are used in the order added, one per request. The three HEAD
  // requests below depend on that order.
  server->AddFault("data.bin", noLength);
  server->AddFault("data.bin", wrongLength);
  server->AddFault("data.bin", failing);

  auto first = Finish(client->Head(Url("data.bin"), 30s));
  EXPECT_EQ(first.Outcome, HttpOutcome::Success);
  EXPECT_FALSE(first.Headers.Has("Content-Length"));
  auto second = Finish(client->Head(Url("data.bin"), 30s));
  EXPECT_EQ(second.Outcome, HttpOutcome::Success);
  // HEAD has no body to compare with, so the wrong length is still a Success and the caller sees
  // kSize + 5.
  EXPECT_EQ(second.Headers.Get("Content-Length"), std::to_string(kSize + 5));
  auto third = Finish(client->Head(Url("data.bin"), 30s));
  EXPECT_EQ(third.Outcome, HttpOutcome::HttpError);
  EXPECT_EQ(third.StatusCode, 500);
  EXPECT_EQ(server->RequestCount("data.bin"), 3);
}

// The header is well formed and parses, but it claims bytes 100-199 while the body holds 0-99. The
// client reports Success, so a caller has to compare First with what it asked for.
TEST_F(HttpFaultTest, WrongContentRangeIsPassedOnForTheCallerToRefuse) {
  HttpFault fault;
  fault.contentRange = "bytes 100-199/" + std::to_string(kSize);
  server->AddFault("data.bin", fault);
  auto response = Finish(client->Get(Url("data.bin"), {{"Range", "bytes=0-99"}}));
  ASSERT_EQ(response.Outcome, HttpOutcome::Success);
  auto range = Engine::ParseContentRange(response.Headers.Get("Content-Range").value_or(""));
  ASSERT_TRUE(range);
  EXPECT_EQ(range->First, 100);
  EXPECT_EQ(response.Body, Data().substr(0, 100));
}

TEST_F(HttpFaultTest, FaultsApplyToTheNextRequestsOnlyAndAreCounted) {
  HttpFault fail;
  fail.status = 500;
  // The count of 2 covers two requests, so the third gets the normal answer. RequestCount includes
  // the failed ones and treats the path the same with or without a leading slash.
  server->AddFault("data.bin", fail, 2);
  EXPECT_EQ(Finish(client->Get(Url("data.bin"))).StatusCode, 500);
  EXPECT_EQ(Finish(client->Get(Url("data.bin"))).StatusCode, 500);
  EXPECT_EQ(Finish(client->Get(Url("data.bin"))).StatusCode, 200);
  EXPECT_EQ(server->RequestCount("data.bin"), 3);
  EXPECT_EQ(server->RequestCount("/data.bin"), 3);
  EXPECT_EQ(server->RequestCount("sub/small.txt"), 0);
}

TEST_F(HttpFaultTest, StalledBodyTimesOutAndLeavesNoFile) {
  HttpFault stall;
  stall.stallAfterBytes = 100;
  server->AddFault("data.bin", stall);
  Engine::HttpRequestOptions o;
  o.Url = Url("data.bin");
  o.File = Out("stalled.bin");
  // Short, so that the test ends quickly; the stalled server would otherwise hold the request
  // open.
  o.Timeout = 300ms;
  auto response = Finish(client->Send(o));
  EXPECT_EQ(response.Outcome, HttpOutcome::TransportError);
  EXPECT_TRUE(response.TimedOut);
  // The headers and 100 bytes came before the stall, so the status and the byte count survive the
  // time-out.
  EXPECT_EQ(response.StatusCode, 200);
  EXPECT_EQ(response.DownloadedBytes, 100);
  EXPECT_FALSE(fs::exists(Out("stalled.bin")));
  EXPECT_FALSE(fs::exists(Out("stalled.bin.part")));
}

// Here the stall comes before the headers, so unlike a stalled body the status stays 0.
TEST_F(HttpFaultTest, HeadWithoutAnswerTimesOut) {
  HttpFault stall;
  stall.stallBeforeHeaders = true;
  server->AddFault("data.bin", stall);
  auto response = Finish(client->Head(Url("data.bin"), 300ms));
  EXPECT_EQ(response.Outcome, HttpOutcome::TransportError);
  EXPECT_TRUE(response.TimedOut);
  EXPECT_EQ(response.StatusCode, 0);
}

TEST_F(HttpFaultTest, WithoutATimeOutAStalledRequestWaitsForTheServer) {
  HttpFault stall;
  // Zero bytes still lets the headers through, which is what makes the status and length readable
  // below.
  stall.stallAfterBytes = 0;
  server->AddFault("data.bin", stall);
  auto request = client->Get(Url("data.bin"));
  // Makes sure the request has reached the server, so the wait that follows measures the stall and
  // not a slow start.
  ASSERT_TRUE(server->WaitForRequests("data.bin", 1, 10s));
  EXPECT_FALSE(request.Wait(300ms));
  EXPECT_EQ(request.StatusCode(), 200) << "the status is known while the body is outstanding";
  EXPECT_EQ(request.ResponseHeader("content-length"), std::to_string(kSize));
  // The request must complete from where it stood: the failed Wait above gave up waiting but did
  // not cancel anything.
  server->ReleaseStalls();
  auto response = Finish(request);
  ASSERT_EQ(response.Outcome, HttpOutcome::Success) << response.Error;
  EXPECT_EQ(response.Body, Data());
}

TEST_F(HttpFaultTest, AbortMidDownloadRemovesThePartialFileAndKeepsTheOldOne) {
  WriteFile(Out("data.bin"), "previous complete file");
  HttpFault stall;
  stall.stallAfterBytes = 4096;
  server->AddFault("data.bin", stall);
  auto request = client->Download(Url("data.bin"), Out("data.bin"));
  // Aborting before any bytes arrived could pass without a partial file ever existing, so the test
  // first waits for all 4096 that precede the stall.
  ASSERT_TRUE(WaitForBytes(request, 4096));
  EXPECT_TRUE(fs::exists(Out("data.bin.part")));
  EXPECT_FALSE(request.IsDone());
  request.Abort();
  auto response = Finish(request);
  EXPECT_EQ(response.Outcome, HttpOutcome::Aborted);
  EXPECT_EQ(response.DownloadedBytes, 4096);
  // The old file is intact because the new bytes went to ".part" and take its place only on
  // success.
  EXPECT_EQ(ReadFile(Out("data.bin")), "previous complete file");
  EXPECT_FALSE(fs::exists(Out("data.bin.part")));
  request.Abort();  // a finished request stays as it was
  EXPECT_EQ(request.Response().Outcome, HttpOutcome::Aborted);
}

// Abort must not rewrite a settled result or delete the file that the download already delivered.
TEST_F(HttpFaultTest, AbortAfterSuccessChangesNothing) {
  auto request = client->Download(Url("sub/small.txt"), Out("small.txt"));
  ASSERT_EQ(Finish(request).Outcome, HttpOutcome::Success);
  request.Abort();
  EXPECT_EQ(request.Response().Outcome, HttpOutcome::Success);
  EXPECT_EQ(ReadFile(Out("small.txt")), "hello");
}

TEST_F(HttpFaultTest, ClientShutdownAbortsWhatIsInFlight) {
  HttpFault stall;
  stall.stallAfterBytes = 10;
  server->AddFault("data.bin", stall);
  auto request = client->Download(Url("data.bin"), Out("data.bin"));
  ASSERT_TRUE(WaitForBytes(request, 10));
  // Destroying the client must settle its requests before it returns, so IsDone is checked at once
  // without waiting. The request handle stays usable after the client is gone.
  client.reset();
  ASSERT_TRUE(request.IsDone());
  EXPECT_EQ(request.Response().Outcome, HttpOutcome::Aborted);
  EXPECT_FALSE(fs::exists(Out("data.bin")));
  EXPECT_FALSE(fs::exists(Out("data.bin.part")));
}

}  // namespace
}  // namespace HttpTests
