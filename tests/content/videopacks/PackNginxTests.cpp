// The whole pass once against Debian's nginx: real Range, HEAD and keep-alive behaviour.
#include "tests/content/videopacks/NginxServer.h"
#include "tests/content/videopacks/PackTestSupport.h"

namespace PackTests {
namespace {

using TestSupport::ReadWhole;

// Runs one complete pass with nginx in place of the fixture's server and compares the extracted
// clips with the packs' source data. The packs are written first, then nginx starts on the server
// folder and the handle is pointed at it before the pass begins.
class PackNginxTest : public PackFixture {};

TEST_F(PackNginxTest, ThePacksComeThroughNginx) {
  if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed (scripts/setup installs it)";
  // One pack fits in a single chunk, the other needs four.
  std::vector<PackSpec> packs{Pack("r720/a.zip", 300000, 51), Pack("r720/b.zip", 3 * BASE_CHUNK_SIZE + 7, 52)};
  WritePacks(packs);
  NginxServer nginx(serverRoot, root / "nginx");
  // Port 0 means that nginx did not start; its own log then explains the failure.
  ASSERT_NE(nginx.Port(), 0) << ReadWhole(root / "nginx/error.log");
  handle->manifestUrl = nginx.Url("videos_zip_manifest.json");
  ChooseAndRun();
  EXPECT_EQ(events, (std::vector<std::string>{"select", "start", "downloaded", "completed"})) << handle->LastStopReason();
  EXPECT_EQ(ReadWhole(VideosDir() / "a/clip.mp4"), packs[0].entries[0].Data);
  EXPECT_EQ(ReadWhole(VideosDir() / "b/clip.mp4"), packs[1].entries[0].Data);
  EXPECT_EQ(FilesUnder(VideosDir()), (std::vector<std::string>{"a/clip.mp4", "b/clip.mp4"}));
}

}  // namespace
}  // namespace PackTests
