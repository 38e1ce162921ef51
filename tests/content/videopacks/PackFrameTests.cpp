// Played as the script runner plays it (every frame waits until no request or job is pending),
// a pass publishes on the same frames however early in a frame the server's answers come: a
// loaded machine, whose main thread is held up mid-frame while the server answers, logs the
// same frames as a quiet one.
#include "engine/kernel/Await.h"
#include "engine/kernel/PendingWork.h"
#include "tests/content/videopacks/PackTestSupport.h"

namespace PackTests {
namespace {

namespace PendingWork = Engine::PendingWork;

// The frames the choice was asked for and the pass completed on.
struct PassFrames {
  std::int64_t select = -1;
  std::int64_t completed = -1;
};

// Waits for ever; its predicate holds each update stage until every request and job started so
// far has ended, as a main thread held up by other processes while the server answers.
Engine::Task<void> HoldEachUpdateStage() {
  auto never = Engine::WaitUntil([] {
    PendingWork::WaitIdle(std::chrono::seconds(30));
    return false;
  });
  co_await never;
}

class PackFrameTest : public PackFixture {
 protected:
  // From a fresh data folder, each frame after the pending work has settled.
  PassFrames PlayFresh(bool heldUp) {
    StopRuntime();
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    StartRuntime();
    frames = PassFrames{};
    subscriptions.push_back(DownloadVideoHandle::OnSelectResolution.Subscribe(
        [this](Engine::Unit) { frames.select = runtime->Time().FrameCount; }));
    subscriptions.push_back(DownloadVideoHandle::OnProgressCompleted.Subscribe(
        [this](Engine::Unit) { frames.completed = runtime->Time().FrameCount; }));
    // The oldest wait of all: its predicate comes first in every update stage. The runtime's
    // shutdown ends it.
    if (heldUp) HoldEachUpdateStage().Forget();
    handle->CheckVideoProgress();
    auto playUntil = [this](std::int64_t PassFrames::*frame) {
      for (int i = 0; i < 2000 && frames.*frame < 0; ++i) {
        EXPECT_TRUE(PendingWork::WaitIdle(std::chrono::seconds(30)));
        runtime->Tick();
      }
      return frames.*frame >= 0;
    };
    EXPECT_TRUE(playUntil(&PassFrames::select));
    EXPECT_TRUE(handle->ConfirmResolution("r720"));
    EXPECT_TRUE(playUntil(&PassFrames::completed));
    return frames;
  }

  PassFrames frames;
};

TEST_F(PackFrameTest, AnswersThatComeEarlyInAFrameMoveNoPublication) {
  // Two chunks: the size query, ranged requests, merges and the extraction all take part.
  std::vector<PackSpec> packs = {Pack("r720/ep1.zip", BASE_CHUNK_SIZE + 4096, 11)};
  WritePacks(packs);
  const PassFrames paced = PlayFresh(false);
  const PassFrames heldUp = PlayFresh(true);
  ASSERT_GE(paced.completed, 0);
  EXPECT_EQ(heldUp.select, paced.select) << "the manifest";
  EXPECT_EQ(heldUp.completed, paced.completed) << "the pass";
  EXPECT_TRUE(fs::exists(VideosDir() / "ep1" / "clip.mp4"));
}

}  // namespace
}  // namespace PackTests
