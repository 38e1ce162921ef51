// The demo pack server: the whole pass through it, and requests it must refuse.
#include "engine/http/HttpClient.h"
#include "tests/content/videopacks/PackTestSupport.h"
#include "tools/halfday-packserver/PackServer.h"

namespace PackTests {
namespace {

using TestSupport::ReadWhole;

// Runs the pack server beside the fixture's own HTTP server, both over serverRoot. A test reaches
// it by setting manifestUrl to an address from Url.
class PackServerTest : public PackFixture {
 protected:
  void SetUp() override {
    PackFixture::SetUp();
    std::string error;
    // Port 0 lets the system choose a free port, which Url then reads back. If listening fails,
    // the assertion leaves SetUp before the thread is started, which is why TearDown asks
    // joinable.
    ASSERT_TRUE(packServer.Listen(serverRoot, 0, error)) << error;
    thread = std::thread([this] { packServer.Run(); });
  }
  void TearDown() override {
    // Stop has to come before join, or join would wait for a Run that nobody ends. Both come
    // before the base TearDown removes the served folder.
    packServer.Stop();
    if (thread.joinable()) thread.join();
    PackFixture::TearDown();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(packServer.Port()) + "/" + path;
  }

  Halfday::Tools::PackServer packServer;
  std::thread thread;
};

TEST_F(PackServerTest, ServesThePassAndKeepsRequestsInsideItsFolder) {
  // The size makes the zip a little larger than two base chunks, and the space in the name has to
  // survive the trip through the request address.
  std::vector<PackSpec> packs{Pack("r720/a b.zip", 2 * BASE_CHUNK_SIZE + 3, 61)};
  WritePacks(packs);
  // The file lies one level above the served folder, exactly where both encoded ".." requests
  // below point. Their 404 is therefore a refusal and not just a file that does not exist.
  TestSupport::WriteWhole(root / "secret.txt", "no");
  handle->manifestUrl = Url("videos_zip_manifest.json");
  ChooseAndRun();
  EXPECT_TRUE(Saw("completed")) << handle->LastStopReason();
  EXPECT_EQ(ReadWhole(VideosDir() / "a b/clip.mp4"), packs[0].entries[0].Data);

  Engine::HttpClient http;
  struct Case {
    std::string path;
    std::string range;
    long status;
  };
  for (const auto& c : std::vector<Case>{{"..%2Fsecret.txt", "", 404},
                                         {"r720/%2e%2e/%2e%2e/secret.txt", "", 404},
                                         {"r720/missing.zip", "", 404},
                                         {"r720/a%20b.zip", "bytes=99999999-", 416},
                                         {"r720/a%20b.zip", "bytes=0-9", 206},
                                         {"r720/a%20b.zip", "", 200}}) {
    SCOPED_TRACE(c.path + " " + c.range);
    Engine::HttpRequestOptions options;
    options.Url = Url(c.path);
    // HEAD is enough because only the status is compared; the range cases show that the Range
    // header counts for it too.
    options.Method = Engine::HttpMethod::Head;
    if (!c.range.empty()) options.Headers.Add("Range", c.range);
    auto request = http.Send(options);
    ASSERT_TRUE(request.Wait(std::chrono::seconds(10)));
    EXPECT_EQ(request.Response().StatusCode, c.status);
  }
}

}  // namespace
}  // namespace PackTests
