#pragma once
// One playing instance of a streamed clip: a worker opens the file and decodes into a bounded
// ring of blocks, and the mixing thread takes them out without locking, allocating or
// decoding. Seeks are tagged with a generation, so blocks decoded before a seek are dropped by
// the reader.
#include "engine/audio/AudioDecoder.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Engine {

class AudioClip;

class AudioStream {
 public:
  static constexpr int BlockFrames = 1024;
  static constexpr int BlockCount = 48;  // about one second ahead

  // Main thread; null with `error` when the clip's file is gone. The worker opens the decoder,
  // so the call costs no decoding: a real-time mix sounds from the worker's first block on,
  // an offline one waits for it.
  static std::unique_ptr<AudioStream> Open(const AudioClip& clip, bool loop, std::int64_t startFrame, std::string& error);
  ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // Mixing thread: up to `frames` frames into `out` (overwritten); fewer when the worker is
  // behind, unless `waitForWorker` (offline rendering). `ended` turns true once the clip has
  // played out.
  std::int64_t Read(float* out, std::int64_t frames, bool& ended, bool waitForWorker = false);
  // The frame the next Read starts at. Not concurrent with Read (the mixer's lock).
  std::int64_t Position() const { return _position; }

  // Main thread, not concurrent with Read.
  void Seek(std::int64_t frame);
  void SetLoop(bool loop) { _loop.store(loop, std::memory_order_relaxed); }
  // A decode error the worker met; empty when none.
  std::string WorkerError() const;

 private:
  struct Block {
    std::uint32_t Generation = 0;
    int Frames = 0;
    bool End = false;
    std::int64_t Start = 0;
    float Samples[BlockFrames * 2];
  };

  AudioStream(std::filesystem::path file, bool loop, std::int64_t startFrame);
  // Worker side.
  bool OpenDecoder();
  bool Produce();
  void Run();

  const std::filesystem::path _file;
  std::unique_ptr<AudioDecoder> _decoder;  // the worker's
  std::unique_ptr<std::array<Block, BlockCount>> _blocks;
  std::atomic<std::uint64_t> _written{0};
  std::atomic<std::uint64_t> _read{0};
  int _blockOffset = 0;          // reader: frames taken from the current block
  std::int64_t _position = 0;    // reader
  std::atomic<std::uint32_t> _generation{0};
  std::atomic<bool> _loop;
  std::atomic<bool> _quit{false};

  // Worker state.
  std::uint32_t _workerGeneration = 0;
  std::int64_t _decodePosition = 0;
  bool _decodeEnded = false;
  bool _decodeFailed = false;
  bool _framesSinceRewind = false;

  mutable std::mutex _lock;  // the seek target and the worker's wake-up; never the reader
  std::condition_variable _wake;
  std::int64_t _seekTarget = 0;
  std::string _workerError;
  std::thread _worker;
};

}  // namespace Engine
