#include "engine/audio/AudioStream.h"

#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <system_error>
#include <chrono>
#include <cstring>

namespace Engine {

std::unique_ptr<AudioStream> AudioStream::Open(const AudioClip& clip, bool loop, std::int64_t startFrame,
                                               std::string& error) {
  // Opening the decoder takes milliseconds: the worker does it. Only a file gone since the
  // clip was loaded is told here; any other fault ends the stream with its WorkerError.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(clip.File(), ec)) {
    error = "no such file: " + clip.File().string();
    return nullptr;
  }
  std::unique_ptr<AudioStream> stream(new AudioStream(clip.File(), loop, startFrame));
  stream->_worker = std::thread([s = stream.get()] { s->Run(); });
  return stream;
}

AudioStream::AudioStream(std::filesystem::path file, bool loop, std::int64_t startFrame)
    : _file(std::move(file)),
      _blocks(std::make_unique<std::array<Block, BlockCount>>()),
      _position(startFrame),
      _loop(loop),
      _decodePosition(startFrame) {}

AudioStream::~AudioStream() {
  {
    std::lock_guard lock(_lock);
    _quit = true;
  }
  _wake.notify_all();
  if (_worker.joinable()) _worker.join();
}

std::string AudioStream::WorkerError() const {
  std::lock_guard lock(_lock);
  return _workerError;
}

void AudioStream::Seek(std::int64_t frame) {
  {
    std::lock_guard lock(_lock);
    _seekTarget = std::max<std::int64_t>(frame, 0);
    _generation.fetch_add(1, std::memory_order_release);
  }
  _position = std::max<std::int64_t>(frame, 0);
  _blockOffset = 0;
  _wake.notify_all();
}

// Decodes one block into the ring; false when the ring is full or the clip has ended.
bool AudioStream::Produce() {
  const std::uint64_t written = _written.load(std::memory_order_relaxed);
  if (written - _read.load(std::memory_order_acquire) >= BlockCount) return false;
  if (_decodeEnded) return false;
  Block& block = (*_blocks)[written % BlockCount];
  block.Generation = _workerGeneration;
  block.Start = _decodePosition;
  block.End = false;
  std::int64_t n = _decodeFailed ? -1 : _decoder->Read(block.Samples, BlockFrames);
  if (n == 0 && _loop.load(std::memory_order_relaxed) && _framesSinceRewind) {
    // Loop back; a file that gives no frames at all must not spin here.
    _framesSinceRewind = false;
    if (_decoder->Seek(0)) {
      _decodePosition = 0;
      block.Start = 0;
      n = _decoder->Read(block.Samples, BlockFrames);
    } else {
      n = -1;
    }
  }
  if (n < 0 && _decoder) {
    std::lock_guard lock(_lock);
    if (_workerError.empty()) _workerError = _decoder->Error();
  }
  if (n <= 0) {
    block.Frames = 0;
    block.End = true;
    _decodeEnded = true;
  } else {
    block.Frames = static_cast<int>(n);
    _decodePosition += n;
    _framesSinceRewind = true;
  }
  _written.store(written + 1, std::memory_order_release);
  _written.notify_all();
  return !_decodeEnded;
}

bool AudioStream::OpenDecoder() {
  std::string error;
  _decoder = AudioDecoder::Open(_file, error);
  if (_decoder && _decodePosition > 0 && !_decoder->Seek(_decodePosition)) error = _decoder->Error();
  else if (_decoder) return true;
  std::lock_guard lock(_lock);
  _workerError = error + " (" + _file.string() + ")";
  return false;
}

void AudioStream::Run() {
  using namespace std::chrono_literals;
  // A decoder that does not open ends the stream through Produce, so a reader never waits.
  _decodeFailed = !OpenDecoder();
  while (!_quit.load()) {
    const std::uint32_t generation = _generation.load(std::memory_order_acquire);
    if (generation != _workerGeneration) {
      std::int64_t target;
      {
        std::lock_guard lock(_lock);
        target = _seekTarget;
        _workerGeneration = _generation.load(std::memory_order_acquire);
      }
      _decodeEnded = false;
      _framesSinceRewind = false;
      _decodePosition = target;
      // A failed seek ends the stream through Produce, so a reader never waits for nothing.
      _decodeFailed = !_decoder || !_decoder->Seek(target);
    }
    if (Produce()) continue;
    // Full or ended: the reader does not signal (it must not touch a lock), so poll.
    std::unique_lock lock(_lock);
    _wake.wait_for(lock, 5ms, [&] { return _quit.load() || _generation.load() != _workerGeneration; });
  }
}

std::int64_t AudioStream::Read(float* out, std::int64_t frames, bool& ended, bool waitForWorker) {
  const std::uint32_t generation = _generation.load(std::memory_order_acquire);
  std::int64_t done = 0;
  while (done < frames) {
    const std::uint64_t read = _read.load(std::memory_order_relaxed);
    if (read == _written.load(std::memory_order_acquire)) {
      if (!waitForWorker) break;  // the worker is behind
      // The worker always adds a block (at worst the end marker), so this wait ends.
      _written.wait(read, std::memory_order_acquire);
      continue;
    }
    const Block& block = (*_blocks)[read % BlockCount];
    if (block.Generation != generation) {
      _read.store(read + 1, std::memory_order_release);
      continue;
    }
    if (block.End) {
      ended = true;
      break;
    }
    const std::int64_t n = std::min<std::int64_t>(frames - done, block.Frames - _blockOffset);
    std::memcpy(out + done * 2, block.Samples + _blockOffset * 2, static_cast<std::size_t>(n) * 2 * sizeof(float));
    done += n;
    _blockOffset += static_cast<int>(n);
    _position = block.Start + _blockOffset;
    if (_blockOffset == block.Frames) {
      _blockOffset = 0;
      _read.store(read + 1, std::memory_order_release);
    }
  }
  return done;
}

}  // namespace Engine
