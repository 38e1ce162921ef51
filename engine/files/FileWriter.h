#pragma once
// The ordered background writer every saved file goes through. Each write replaces its file
// atomically (AtomicFile.h) on one writer thread, so writes of one path land in the order they
// were queued; a queued write that has not started yet is replaced by a later one of the same
// path, which leaves the file as the sequence would. Failures are logged with the path.
//
// Reads see the writes queued before them: Files reads, listings and file tests of a path wait
// until the shared writer holds no write of it (or, for a folder, below it), so a read right
// after a save never finds the old bytes, and a frame never waits for writes it does not read.
//
// Draining: the destructor applies every queued write. Shared() is the game's writer; the
// first call to it under a Runtime registers a Teardown hook on that runtime, so the runtime's
// shutdown (after every object's quit and destroy callbacks have queued their last saves)
// waits until the writer is idle. Call Shared() on the main thread; Write itself may be called
// from any thread.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Engine {

class Runtime;

class FileWriter {
 public:
  FileWriter();
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  static FileWriter& Shared();

  // Queues a replacement of the file at path by bytes and returns at once.
  void Write(std::filesystem::path path, std::string bytes);
  // Blocks until every write queued before the call (and since) is applied or has failed.
  void WaitIdle();
  // Blocks until no write of path, or of a file below it, is queued or being applied. At once
  // on the writer's own thread.
  void WaitFor(const std::filesystem::path& path);
  // WaitFor on the shared writer, when there is one.
  static void WaitForShared(const std::filesystem::path& path);
  // Writes that failed since construction (each was logged).
  std::size_t FailureCount() const;

  // Makes runtime wait for this writer at its teardown; once per runtime. The writer must
  // outlive the runtime.
  void DrainAtTeardown(Runtime& runtime);

 private:
  struct Pending {
    std::filesystem::path Path;
    std::filesystem::path Key;  // absolute and normal, for matching reads
    std::string Bytes;
  };
  void Run();
  bool Touches(const std::filesystem::path& path) const;  // under the lock

  mutable std::mutex _mutex;
  std::condition_variable _wake;
  std::condition_variable _idle;
  std::deque<Pending> _queue;
  bool _busy = false;
  std::filesystem::path _applying;  // the write being applied, while _busy
  bool _stopping = false;
  std::size_t _failures = 0;
  std::atomic<std::size_t> _outstanding{0};  // queued or being applied; read without the lock
  std::vector<Runtime*> _drainingRuntimes;
  std::atomic<std::thread::id> _writerThread{};
  std::thread _thread;
};

}  // namespace Engine
