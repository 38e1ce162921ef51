// The handle's callback lists: a screen's listener that throws or is removed by another
// listener mid-call must not stop or disturb the pass.
#include "tests/content/videopacks/PackTestSupport.h"

#include <stdexcept>

namespace PackTests {
namespace {

// Adds badly behaved listeners to the handle's callback lists, runs a whole pass and checks that
// it ends as an undisturbed one would. SetUp prepares the one pack, the test adds its listeners
// before ChooseAndRun, and ExpectCompletePass checks events, stop reason and files. The fixture's
// statusTexts tells how many status texts there were, which a later listener's count must equal.
class PackListenerTest : public PackFixture {
 protected:
  void SetUp() override {
    PackFixture::SetUp();
    packs = {Pack("r720/ep1.zip", 2 * BASE_CHUNK_SIZE + 1, 7)};
    WritePacks(packs);
  }
  void ExpectCompletePass() {
    EXPECT_EQ(events, (std::vector<std::string>{"select", "start", "downloaded", "completed"}));
    EXPECT_EQ(handle->LastStopReason(), "");
    EXPECT_EQ(FilesUnder(VideosDir()), (std::vector<std::string>{"ep1/clip.mp4"}));
  }
  std::vector<PackSpec> packs;
};

TEST_F(PackListenerTest, AThrowingListenerIsLoggedAndThePassAndTheOtherListenersGoOn) {
  TestSupport::LogCapture log;
  handle->OnDownloadProgress().Add([](std::uint64_t, std::uint64_t) { throw std::runtime_error("progress bar gone"); });
  handle->OnExtreactProgress().Add([](int, float, int) { throw std::runtime_error("unzip bar gone"); });
  handle->OnUpdateSpeed().Add([](const std::string&) { throw std::runtime_error("status label gone"); });
  int laterCalls = 0;
  // Added after the throwing listener, so it is reached only if the call goes on past the
  // exception.
  handle->OnUpdateSpeed().Add([&](const std::string&) { ++laterCalls; });

  ChooseAndRun();

  ExpectCompletePass();
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "progress bar gone"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "unzip bar gone"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "status label gone"));
  // Without a status text the equality below would hold as 0 == 0 and prove nothing.
  EXPECT_FALSE(statusTexts.empty());
  EXPECT_EQ(laterCalls, static_cast<int>(statusTexts.size()));
}

TEST_F(PackListenerTest, AListenerRemovedByAnEarlierOneIsNotCalledInThatSameCall) {
  // The first status text hides the speed label: its listener goes before it is reached.
  int removedCalls = 0, laterCalls = 0, labelId = 0;
  // The id is captured by reference because the label is added after this listener. Later status
  // texts remove the same id again, which must do no harm either.
  handle->OnUpdateSpeed().Add([&](const std::string&) { handle->OnUpdateSpeed().Remove(labelId); });
  labelId = handle->OnUpdateSpeed().Add([&](const std::string&) { ++removedCalls; });
  handle->OnUpdateSpeed().Add([&](const std::string&) { ++laterCalls; });

  ChooseAndRun();

  ExpectCompletePass();
  EXPECT_EQ(removedCalls, 0);
  EXPECT_FALSE(statusTexts.empty());
  EXPECT_EQ(laterCalls, static_cast<int>(statusTexts.size()));
}

}  // namespace
}  // namespace PackTests
