#pragma once
// The ordered background writer every saved file goes through. Each write replaces its file
// atomically (AtomicFile.h) on one writer thread, so writes of one path land in the order they
// were queued; a queued write that has not started yet is replaced by a later one of the same
// path, which leaves the file as the sequence would. Failures are logged with the path.
//
// Draining: the destructor applies every queued write. Shared() is the game's writer; the
// first call to it under a Runtime registers a Teardown hook on that runtime, so the runtime's
// shutdown (after every object's quit and destroy callbacks have queued their last saves)
// waits until the writer is idle. Call Shared() on the main thread; Write itself may be called
// from any thread.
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
  // Writes that failed since construction (each was logged).
  std::size_t FailureCount() const;

  // Makes runtime wait for this writer at its teardown; once per runtime. The writer must
  // outlive the runtime.
  void DrainAtTeardown(Runtime& runtime);

 private:
  struct Pending {
    std::filesystem::path Path;
    std::string Bytes;
  };
  void Run();

  mutable std::mutex _mutex;
  std::condition_variable _wake;
  std::condition_variable _idle;
  std::deque<Pending> _queue;
  bool _busy = false;
  bool _stopping = false;
  std::size_t _failures = 0;
  std::vector<Runtime*> _drainingRuntimes;
  std::thread _thread;
};

}  // namespace Engine
