// A decode thread counts as pending work until it has nothing to do: once the pending work has
// settled, its queue is full (or the file has ended), after every pop and seek too, so a frame
// loop that waits for it always finds the frame it is due.
#include "engine/kernel/PendingWork.h"
#include "engine/video/VideoDecodeThread.h"
#include "tests/engine/video/VideoTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Engine::VideoDecodeThread;
namespace PendingWork = Engine::PendingWork;

constexpr int kCapacity = 6;

bool Settle() { return PendingWork::WaitIdle(std::chrono::seconds(30)); }

TEST(VideoDecodeSettling, EveryPopAndSeekIsRefilledBeforeTheWorkCountsAsSettled) {
  VideoTests::TempFolder folder;
  const auto clip = VideoTests::MakeCounterClip(folder, "counter.mp4", 2.0, false);
  {
    VideoDecodeThread thread(clip.string(), kCapacity, false);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(thread.GetStatus(), VideoDecodeThread::Status::Open) << thread.Error();
    EXPECT_EQ(thread.Queued(), std::size_t(kCapacity));

    // 60 frames: a pop leaves room for one more until the file's last frame is queued.
    for (std::int64_t index = 0; index < 60; ++index) {
      ASSERT_TRUE(Settle());
      if (!thread.Ended()) {
        EXPECT_EQ(thread.Queued(), std::size_t(kCapacity)) << "before frame " << index;
      }
      EXPECT_EQ(thread.Pop().Index, index);
    }
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(thread.Ended());
    EXPECT_EQ(thread.Queued(), 0u);

    thread.SeekToFrame(25);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(thread.Queued(), std::size_t(kCapacity));
    EXPECT_EQ(thread.Pop().Index, 25);
  }
  // A stopped thread holds no count.
  EXPECT_EQ(PendingWork::Count(), 0);
}

TEST(VideoDecodeSettling, AFileThatCannotBeOpenedLeavesNoPendingWork) {
  VideoTests::TempFolder folder;
  VideoDecodeThread thread((folder / "missing.mp4").string(), kCapacity, false);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(thread.GetStatus(), VideoDecodeThread::Status::Failed);
}

}  // namespace
