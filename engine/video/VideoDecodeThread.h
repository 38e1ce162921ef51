#pragma once
// A player's decoder on its own thread: opens the file, then keeps a bounded queue of decoded
// frames ahead of the player. Seeks are tagged with a generation so frames decoded before a
// seek never reach the player. With looping on, frames carry a stream time that keeps growing
// across laps (lap offset + time in the file), so "the frame due at stream time t" stays one
// question. Pictures at the video's own size keep the decoder's YUV planes when it has them.
// Everything public is called from the main thread, but RequestStop and the
// destructor.
#include "engine/audio/AudioClip.h"
#include "engine/video/VideoAspectRatio.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Engine {

struct QueuedFrame {
  std::int64_t Index = 0;
  double Time = 0;        // in the file
  double StreamTime = 0;  // across laps
  int Lap = 0;
  VideoPicture Picture;
};

// The size frames are decoded at, fitted by the mode; empty: the video's own size.
struct VideoOutputTarget {
  int Width = 0, Height = 0;
  VideoAspectRatio Mode = VideoAspectRatio::FitHorizontally;
};

class VideoDecodeThread {
 public:
  static constexpr int DefaultCapacity = 6;

  // `loadAudio`: the file's first audio track is also opened as a streamed clip.
  VideoDecodeThread(std::string pathOrUrl, int capacity, bool loadAudio, VideoOutputTarget output = {});
  // Joins the thread, which may first finish the frame it is decoding.
  ~VideoDecodeThread();
  VideoDecodeThread(const VideoDecodeThread&) = delete;
  VideoDecodeThread& operator=(const VideoDecodeThread&) = delete;

  // Tells the thread to end soon; any thread.
  void RequestStop();

  enum class Status { Opening, Open, Failed };
  Status GetStatus() const;
  // Valid once Open.
  VideoStreamInfo Info() const;
  std::shared_ptr<AudioClip> Audio() const;
  // Why it failed (opening, or a decode error later).
  std::string Error() const;

  // The first queued frame's stream time, or nullopt when none is queued.
  std::optional<double> FrontTime() const;
  // The last queued frame's stream time, or nullopt when none is queued.
  std::optional<double> BackTime() const;
  QueuedFrame Pop();
  std::size_t Queued() const;
  // The decoder reached the end (not looping) or failed; EndTime is where the last frame ends.
  bool Ended() const;
  double EndTime() const;
  // Hands a presented frame's picture back for reuse.
  void Recycle(VideoPicture picture);

  // Drops the queue and decodes from the frame shown at `seconds` (or frame `index`).
  void SeekToTime(double seconds);
  void SeekToFrame(std::int64_t index);
  void SetLoop(bool loop);
  // Frames decoded from now on come at this size.
  void SetOutput(const VideoOutputTarget& output);
  // Frames ending at or before this stream time are late: they are dropped without conversion.
  void SetDropBefore(double streamTime);

  // Tests only: while set, a thread whose path ends with `pathSuffix` waits before opening
  // until the hold is lifted (an empty suffix) or it is asked to stop, so its player never
  // finishes preparing. Local files never stall on their own.
  static void HoldOpeningForTesting(std::string pathSuffix);

 private:
  void Run();
  void WaitWhileOpeningHeld();
  void DecodeLoop(VideoDecoder& decoder);
  // With _lock held: whether the decoder has something to do; WakeLocked after each change
  // that may give it work.
  bool HasWorkLocked() const;
  void WakeLocked();

  const std::string _path;
  const std::size_t _capacity;
  const bool _loadAudio;

  mutable std::mutex _lock;
  std::condition_variable _wake;
  Status _status = Status::Opening;
  VideoStreamInfo _info;
  std::shared_ptr<AudioClip> _audio;
  std::string _error;
  std::deque<QueuedFrame> _queue;
  std::vector<VideoPicture> _pool;
  std::uint32_t _generation = 0;
  bool _seekByFrame = false;
  double _seekTime = 0;
  std::int64_t _seekFrame = 0;
  bool _ended = false;
  bool _rewindPending = false;  // looping turned on after the end: go round
  double _endTime = 0;
  bool _loop = false;
  double _dropBefore = -1e300;
  VideoOutputTarget _output;
  bool _quit = false;
  bool _settled = false;  // waiting with nothing to do: not pending work
  std::uint32_t _decoderGeneration = 0;  // the seek generation the decoder has taken up
  std::thread _thread;
};

}  // namespace Engine
