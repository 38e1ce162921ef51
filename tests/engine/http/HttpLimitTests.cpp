// The limits a request can carry for outside addresses: a cap on the body's size (memory or
// file target) and the schemes a redirect may lead to.
#include "tests/engine/http/HttpTestFixture.h"

using namespace HttpTests;
using Engine::HttpOutcome;

namespace {

class HttpLimitTest : public HttpFixture {};

// Every row asks for the same file, so only the cap and the target change the outcome. Passing the
// cap counts as a transport failure, although the server's answer itself is sound.
TEST_F(HttpLimitTest, ABodyOverTheCapEndsTheRequestAndLeavesNoFile) {
  struct Row {
    std::int64_t cap;
    bool toFile;
    HttpOutcome outcome;
  };
  // The served body is 300 * 1024 = 307200 bytes. A cap of 307200 succeeds and 307199 fails, so
  // the limit itself is still allowed.
  const Row rows[] = {
      {std::int64_t(kSize), false, HttpOutcome::Success},       // exactly the cap
      {std::int64_t(kSize) - 1, false, HttpOutcome::TransportError},
      {1024, true, HttpOutcome::TransportError},
      {0, true, HttpOutcome::Success},                          // no cap
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.cap);
    Engine::HttpRequestOptions o;
    o.Url = Url("data.bin");
    o.MaxBodyBytes = row.cap;
    if (row.toFile) o.File = Out("capped.bin");
    auto response = Finish(client->Send(o));
    EXPECT_EQ(response.Outcome, row.outcome) << response.Error;
    if (row.outcome == HttpOutcome::TransportError) {
      EXPECT_NE(response.Error.find("larger than"), std::string::npos) << response.Error;
      EXPECT_TRUE(response.Body.empty());
      EXPECT_FALSE(fs::exists(Out("capped.bin")));
      EXPECT_FALSE(fs::exists(Out("capped.bin.part")));
    } else if (!row.toFile) {
      EXPECT_EQ(response.Body, Data());
    }
    // The file rows share one path, so a result left behind would spoil the next row's checks.
    // Removing a file that is not there is no error, which covers the memory rows.
    fs::remove(Out("capped.bin"));
  }
}

TEST_F(HttpLimitTest, RedirectsKeepToTheSchemesGiven) {
  TestSupport::HttpFault hop;
  hop.status = 302;
  hop.location = Url("sub/small.txt");
  // The redirect has to be answered for both sends below, not just the first.
  server->AddFault("hop", hop, -1);
  Engine::HttpRequestOptions o;
  o.Url = Url("hop");
  auto followed = Finish(client->Send(o));
  EXPECT_EQ(followed.Outcome, HttpOutcome::Success);
  EXPECT_EQ(followed.Body, "hello");
  o.RedirectProtocols = "https";
  auto refused = Finish(client->Send(o));
  EXPECT_EQ(refused.Outcome, HttpOutcome::TransportError);
  // The one request comes from the followed redirect; 2 would mean the refused hop still reached
  // its target.
  EXPECT_EQ(server->RequestCount("sub/small.txt"), 1);
}

}  // namespace
