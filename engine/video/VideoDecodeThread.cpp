/*
 * Decodes a video on its own thread into a bounded queue that is read by stream time. Run opens
 * the decoder and the audio and publishes the status, then DecodeLoop fills the queue and waits
 * when it is full or at the end. The public calls change shared fields under _lock and wake the
 * thread, but leave the decoder itself to it. A seek raises _generation, by which the thread
 * recognises a frame decoded for an older position. _settled records that the thread has given
 * back its pending-work count while it waits.
 */
#include "engine/video/VideoDecodeThread.h"

#include "engine/kernel/PendingWork.h"

#include <algorithm>

namespace Engine {

namespace {
constexpr int MaxDroppedInARow = 5;

struct OpeningHold {
  std::mutex Lock;
  std::condition_variable Changed;
  std::string PathSuffix;
};

OpeningHold& Hold() {
  static OpeningHold hold;
  return hold;
}
}  // namespace

void VideoDecodeThread::HoldOpeningForTesting(std::string pathSuffix) {
  {
    std::lock_guard lock(Hold().Lock);
    Hold().PathSuffix = std::move(pathSuffix);
  }
  Hold().Changed.notify_all();
}

// Takes the hold's lock first and _lock inside it. RequestStop must therefore let go of _lock
// before it takes the hold's lock, or the two could deadlock.
void VideoDecodeThread::WaitWhileOpeningHeld() {
  auto& hold = Hold();
  std::unique_lock lock(hold.Lock);
  hold.Changed.wait(lock, [&] {
    const std::string& suffix = hold.PathSuffix;
    if (suffix.empty() || !_path.ends_with(suffix)) return true;
    std::lock_guard own(_lock);
    return _quit;
  });
}

// The queue holds at least two frames, whatever capacity asks for. Pending work is begun before
// the thread starts, so there is no moment at which the opening goes uncounted.
VideoDecodeThread::VideoDecodeThread(std::string pathOrUrl, int capacity, bool loadAudio, VideoOutputTarget output)
    : _path(std::move(pathOrUrl)), _capacity(std::size_t(std::max(2, capacity))), _loadAudio(loadAudio), _output(output) {
  // Decoding counts as pending work except while it waits with nothing to do.
  PendingWork::Begin();
  _thread = std::thread([this] {
    Run();
    PendingWork::End();
  });
}

VideoDecodeThread::~VideoDecodeThread() {
  // The stop must come first: join waits for Run to return, and a waiting decoder would otherwise
  // sleep on.
  RequestStop();
  _thread.join();
}

void VideoDecodeThread::RequestStop() {
  {
    std::lock_guard lock(_lock);
    _quit = true;
    WakeLocked();
  }
  _wake.notify_all();
  // Taken so a held opening cannot miss the stop between its test and its wait.
  { std::lock_guard lock(Hold().Lock); }
  Hold().Changed.notify_all();
}

VideoDecodeThread::Status VideoDecodeThread::GetStatus() const {
  std::lock_guard lock(_lock);
  return _status;
}

VideoStreamInfo VideoDecodeThread::Info() const {
  std::lock_guard lock(_lock);
  return _info;
}

std::shared_ptr<AudioClip> VideoDecodeThread::Audio() const {
  std::lock_guard lock(_lock);
  return _audio;
}

std::string VideoDecodeThread::Error() const {
  std::lock_guard lock(_lock);
  return _error;
}

// Stream time includes the laps already played, so it goes on rising when a looping video starts
// over.
std::optional<double> VideoDecodeThread::FrontTime() const {
  std::lock_guard lock(_lock);
  if (_queue.empty()) return std::nullopt;
  return _queue.front().StreamTime;
}

std::optional<double> VideoDecodeThread::BackTime() const {
  std::lock_guard lock(_lock);
  if (_queue.empty()) return std::nullopt;
  return _queue.back().StreamTime;
}

// An empty queue gives a default frame at once instead of waiting. Taking a frame makes room,
// which may give a full decoder work again.
QueuedFrame VideoDecodeThread::Pop() {
  QueuedFrame frame;
  {
    std::lock_guard lock(_lock);
    if (_queue.empty()) return frame;
    frame = std::move(_queue.front());
    _queue.pop_front();
    WakeLocked();
  }
  _wake.notify_all();
  return frame;
}

std::size_t VideoDecodeThread::Queued() const {
  std::lock_guard lock(_lock);
  return _queue.size();
}

bool VideoDecodeThread::Ended() const {
  std::lock_guard lock(_lock);
  return _ended;
}

double VideoDecodeThread::EndTime() const {
  std::lock_guard lock(_lock);
  return _endTime;
}

void VideoDecodeThread::Recycle(VideoPicture picture) {
  if (!picture.HoldsStorage()) return;
  std::lock_guard lock(_lock);
  // At most two spare pictures are kept for reuse; further ones are simply released.
  if (_pool.size() < 2) _pool.push_back(std::move(picture));
}

void VideoDecodeThread::SeekToTime(double seconds) {
  {
    std::lock_guard lock(_lock);
    // The new number makes the thread seek before it decodes on, and discard a frame it is working
    // on now. Several seeks made before it looks collapse into the last one.
    ++_generation;
    _seekByFrame = false;
    _seekTime = std::max(0.0, seconds);
    for (auto& f : _queue)
      if (_pool.size() < 2) _pool.push_back(std::move(f.Picture));
    _queue.clear();
    _ended = false;
    _rewindPending = false;
    // The old limit belonged to the position before the seek and could drop the new frames as
    // late, so nothing is dropped until a new limit is set.
    _dropBefore = -1e300;
    WakeLocked();
  }
  _wake.notify_all();
}

void VideoDecodeThread::SeekToFrame(std::int64_t index) {
  {
    std::lock_guard lock(_lock);
    ++_generation;
    _seekByFrame = true;
    _seekFrame = std::max<std::int64_t>(0, index);
    for (auto& f : _queue)
      if (_pool.size() < 2) _pool.push_back(std::move(f.Picture));
    _queue.clear();
    _ended = false;
    _rewindPending = false;
    _dropBefore = -1e300;
    WakeLocked();
  }
  _wake.notify_all();
}

void VideoDecodeThread::SetLoop(bool loop) {
  {
    std::lock_guard lock(_lock);
    _loop = loop;
    // Not ended any more from this moment, so the player does not stop at the end meanwhile.
    if (loop && _ended && _error.empty()) {
      _ended = false;
      // The decoder does the rewind itself on its next pass. Frames still queued from the finished
      // lap stay and play first.
      _rewindPending = true;
    }
    WakeLocked();
  }
  _wake.notify_all();
}

// Call with _lock held. A stop, a seek or a rewind counts as work even when the queue is full;
// plain decoding needs room and a stream that has not ended.
bool VideoDecodeThread::HasWorkLocked() const {
  return _quit || _generation != _decoderGeneration || _rewindPending || (!_ended && _queue.size() < _capacity);
}

void VideoDecodeThread::WakeLocked() {
  // Counted again before the decoder wakes, so a settled frame loop cannot miss the work; a
  // change that leaves it nothing to do (a pop after the end) leaves it settled.
  if (!_settled || !HasWorkLocked()) return;
  _settled = false;
  PendingWork::Begin();
}

void VideoDecodeThread::SetOutput(const VideoOutputTarget& output) {
  // Takes effect from the next frame decoded; those already queued keep the geometry they were
  // made with.
  std::lock_guard lock(_lock);
  _output = output;
}

void VideoDecodeThread::SetDropBefore(double streamTime) {
  std::lock_guard lock(_lock);
  _dropBefore = streamTime;
}

void VideoDecodeThread::Run() {
  WaitWhileOpeningHeld();
  std::string error;
  std::unique_ptr<VideoDecoder> decoder = VideoDecoder::Open(_path, error);
  std::shared_ptr<AudioClip> audio;
  if (decoder && _loadAudio && decoder->Info().AudioTrackCount > 0) {
    AudioClipOptions options;
    options.Mode = AudioClipLoadMode::Stream;
    std::string audioError;
    // Audio that fails to load does not fail the video: its error stays local and only the decoder
    // decides the status.
    audio = AudioClip::Load(VideoDecoder::LocalPath(_path, audioError), _path, options, &audioError);
  }
  {
    std::lock_guard lock(_lock);
    if (!decoder) {
      _status = Status::Failed;
      _error = error;
      return;
    }
    _info = decoder->Info();
    _audio = std::move(audio);
    _status = Status::Open;
  }
  DecodeLoop(*decoder);
}

void VideoDecodeThread::DecodeLoop(VideoDecoder& decoder) {
  const double frameDuration = 1.0 / decoder.Info().FrameRate;
  std::uint32_t generation = 0;
  // Sum of the finished laps' lengths, added to file time to get stream time. If the last frame of
  // a lap ends at 10.0, the next lap's frame at 0.04 gets 10.04.
  double lapOffset = 0;
  int lap = 0;
  double lastEnd = -1;  // where the last decoded frame of this lap ends, in the file
  int dropped = 0;
  DecodedFrame frame;
  decoder.SetPlanarOutput(true);
  for (;;) {
    VideoOutputTarget output;
    double dropBefore;
    {
      std::unique_lock lock(_lock);
      // Looping turned on after the end was reached also wakes it, to go round.
      if (!HasWorkLocked()) {
        _settled = true;
        PendingWork::End();
        _wake.wait(lock, [&] { return HasWorkLocked(); });
        // Still set when no WakeLocked call cleared it, so the count is taken back here. The flag
        // makes sure each End is matched by one Begin.
        if (_settled) {
          _settled = false;
          PendingWork::Begin();
        }
      }
      if (_quit) return;
      if (_generation != generation) {
        generation = _generation;
        _decoderGeneration = generation;
        const bool byFrame = _seekByFrame;
        const double seekTime = _seekTime;
        const std::int64_t seekFrame = _seekFrame;
        // Seeking can be slow, so callers are not kept waiting on the lock. Afterwards a failure
        // is recorded only if no newer seek has replaced this one.
        lock.unlock();
        const bool ok = byFrame ? decoder.SeekToFrame(seekFrame) : decoder.SeekToTime(seekTime);
        lock.lock();
        if (!ok && generation == _generation) {
          _error = decoder.Error();
          _ended = true;
        }
        lapOffset = 0;
        lap = 0;
        lastEnd = -1;
        // Goes back to the top so that a stop or another seek made meanwhile is seen before any
        // decoding.
        continue;
      }
      if (_rewindPending) {
        _rewindPending = false;
        if (lastEnd <= 0) {  // nothing was decoded: there is no lap to go round
          _ended = true;
          continue;
        }
        lapOffset += lastEnd;
        ++lap;
        lastEnd = -1;
        lock.unlock();
        const bool rewound = decoder.SeekToFrame(0);
        lock.lock();
        if (!rewound && _generation == generation) {
          _error = decoder.Error();
          _ended = true;
        }
        continue;
      }
      output = _output;
      dropBefore = _dropBefore;
      // A queued frame took its storage with it, so a spare is reused. A dropped frame still has
      // its own and needs none.
      if (!frame.HoldsStorage() && !_pool.empty()) {
        static_cast<VideoPicture&>(frame) = std::move(_pool.back());
        _pool.pop_back();
      }
    }
    const VideoStreamInfo& info = decoder.Info();
    decoder.SetOutput(output.Width > 0 && output.Height > 0
                          ? FitVideo(info.Width, info.Height, output.Width, output.Height, output.Mode)
                          : VideoOutputGeometry{});
    // A frame is late when the one after it is already due.
    // A decoder slower than the clock still shows every few frames, late.
    const double convertFrom = dropped >= MaxDroppedInARow ? -1e300 : dropBefore - lapOffset - frameDuration;
    // The limit is in file time, so the lap offset comes off: a drop time of 10.5, an offset of 10
    // and frames of 0.04 give 0.46. After five drops in a row the limit falls away for one frame.
    const VideoDecoder::Result result = decoder.Next(frame, convertFrom);
    std::unique_lock lock(_lock);
    if (_generation != generation) continue;  // a seek came in meanwhile; its frames start over
    if (result == VideoDecoder::Result::Frame) {
      // Dropped frames move the end too, so the lap's length is right even when its last frames
      // were late.
      lastEnd = frame.Time + frameDuration;
      if (!frame.HasPicture) {
        ++dropped;
        continue;
      }
      dropped = 0;
      QueuedFrame queued;
      queued.Index = frame.Index;
      queued.Time = frame.Time;
      queued.StreamTime = lapOffset + frame.Time;
      queued.Lap = lap;
      queued.Picture = std::move(static_cast<VideoPicture&>(frame));
      static_cast<VideoPicture&>(frame) = VideoPicture();
      _queue.push_back(std::move(queued));
      continue;
    }
    // The test on lastEnd keeps a file that yields no frames from rewinding forever.
    if (result == VideoDecoder::Result::Ended && _loop && lastEnd > 0) {
      lapOffset += lastEnd;
      ++lap;
      lastEnd = -1;
      lock.unlock();
      const bool rewound = decoder.SeekToFrame(0);
      lock.lock();
      // Only a failed rewind with no newer seek falls through, to be recorded as an error and an
      // end.
      if (rewound || _generation != generation) continue;
    }
    if (result == VideoDecoder::Result::Failed || (result == VideoDecoder::Result::Ended && _loop))
      _error = decoder.Error();
    _ended = true;
    // After a failed rewind lastEnd is -1 and counts as 0, since lapOffset already includes the
    // finished lap.
    _endTime = lapOffset + std::max(0.0, lastEnd);
  }
}

}  // namespace Engine
