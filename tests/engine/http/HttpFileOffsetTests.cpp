// A body written into an existing file from its end: what a successful request adds stays, and
// every request that does not succeed leaves the file as it was before it.
#include "HttpTestFixture.h"

namespace HttpTests {
namespace {

using Engine::HttpOutcome;
using TestSupport::HttpFault;

class HttpFileOffsetTest : public HttpFixture {
 protected:
  static constexpr const char* kKept = "kept";  // four bytes already in the file

  Engine::HttpRequestOptions RangeInto(const fs::path& file) {
    WriteFile(file, kKept);
    Engine::HttpRequestOptions o;
    o.Url = Url("data.bin");
    o.Timeout = 20s;
    o.Headers.Add("Range", "bytes=4-103");
    o.File = file;
    o.FileOffset = 4;
    return o;
  }
};

TEST_F(HttpFileOffsetTest, OnlyASuccessfulAnswerStaysInTheFile) {
  auto fault = [](auto set) {
    HttpFault f;
    set(f);
    return f;
  };
  struct Case {
    const char* name;
    std::optional<HttpFault> fault;
    HttpOutcome outcome;
    std::string after;  // past the kept bytes
    std::int64_t cap = 0;
  };
  const Case cases[] = {
      {"the range", std::nullopt, HttpOutcome::Success, Data().substr(4, 100)},
      // Complete as far as HTTP goes: the caller checks the length and cuts it back.
      {"long body", fault([](HttpFault& f) { f.bodyDelta = 10; }), HttpOutcome::Success, Data().substr(4, 110)},
      {"status 500", fault([](HttpFault& f) { f.status = 500; }), HttpOutcome::HttpError, ""},
      {"dropped mid-range", fault([](HttpFault& f) { f.dropAfterBytes = 10; }), HttpOutcome::TransportError, ""},
      {"over the body cap", std::nullopt, HttpOutcome::TransportError, "", 50},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = Out("zip" + std::to_string(n++));
    if (c.fault) server->AddFault("data.bin", *c.fault);
    auto o = RangeInto(file);
    o.MaxBodyBytes = c.cap;
    auto response = Finish(client->Send(o));
    EXPECT_EQ(response.Outcome, c.outcome) << response.Error;
    EXPECT_EQ(ReadFile(file), kKept + c.after);
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
  }
}

TEST_F(HttpFileOffsetTest, AnAbortOrAClientShutdownMidBodyCutsTheFileBack) {
  for (bool shutdown : {false, true}) {
    SCOPED_TRACE(shutdown ? "client shut down" : "aborted");
    const fs::path file = Out(shutdown ? "shutdown" : "aborted");
    HttpFault stall;
    stall.stallAfterBytes = 10;
    server->AddFault("data.bin", stall);
    auto request = client->Send(RangeInto(file));
    ASSERT_TRUE(WaitForBytes(request, 10));
    EXPECT_EQ(fs::file_size(file), 14u) << "the body goes straight into the file";
    if (shutdown) client.reset();
    else request.Abort();
    EXPECT_EQ(Finish(request).Outcome, HttpOutcome::Aborted);
    EXPECT_EQ(ReadFile(file), kKept);
    if (shutdown) client = std::make_unique<Engine::HttpClient>();
  }
}

TEST_F(HttpFileOffsetTest, AFileOfAnotherLengthThanTheOffsetIsLeftAlone) {
  const fs::path file = Out("zip");
  auto o = RangeInto(file);
  o.FileOffset = 2;
  auto response = Finish(client->Send(o));
  EXPECT_EQ(response.Outcome, HttpOutcome::FileError);
  EXPECT_NE(response.Error.find("is not 2 bytes long"), std::string::npos) << response.Error;
  EXPECT_EQ(ReadFile(file), kKept);
}

}  // namespace
}  // namespace HttpTests
