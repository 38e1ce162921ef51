#include "engine/files/FileWriter.h"

#include "engine/files/AtomicFile.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <algorithm>

namespace Engine {

FileWriter::FileWriter() {
  // The log must outlive the shared writer, which may still report failures while it drains
  // at exit: touching it here finishes its construction first, so it is destroyed later.
  Log::RemoveSink(0);
  _thread = std::thread([this] { Run(); });
}

FileWriter::~FileWriter() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
  }
  _wake.notify_all();
  _thread.join();
}

FileWriter& FileWriter::Shared() {
  static FileWriter writer;
  if (Runtime::HasCurrent()) writer.DrainAtTeardown(Runtime::Current());
  return writer;
}

void FileWriter::DrainAtTeardown(Runtime& runtime) {
  {
    std::lock_guard lock(_mutex);
    if (std::find(_drainingRuntimes.begin(), _drainingRuntimes.end(), &runtime) != _drainingRuntimes.end()) return;
    _drainingRuntimes.push_back(&runtime);
  }
  Runtime* owner = &runtime;
  runtime.AddHook(FrameHook::Teardown, [this, owner] {
    WaitIdle();
    std::lock_guard lock(_mutex);
    std::erase(_drainingRuntimes, owner);
  });
}

void FileWriter::Write(std::filesystem::path path, std::string bytes) {
  {
    std::lock_guard lock(_mutex);
    auto queued = std::find_if(_queue.begin(), _queue.end(), [&](const Pending& p) { return p.Path == path; });
    if (queued != _queue.end())
      queued->Bytes = std::move(bytes);
    else
      _queue.push_back({std::move(path), std::move(bytes)});
  }
  _wake.notify_one();
}

void FileWriter::WaitIdle() {
  std::unique_lock lock(_mutex);
  _idle.wait(lock, [this] { return _queue.empty() && !_busy; });
}

std::size_t FileWriter::FailureCount() const {
  std::lock_guard lock(_mutex);
  return _failures;
}

void FileWriter::Run() {
  std::unique_lock lock(_mutex);
  for (;;) {
    _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
    if (_queue.empty()) {
      if (_stopping) return;
      continue;
    }
    Pending next = std::move(_queue.front());
    _queue.pop_front();
    _busy = true;
    lock.unlock();

    std::string error;
    bool ok = Files::ReplaceFile(next.Path, next.Bytes, &error);
    if (!ok) Log::Error("[FileWriter] Failed to write {}: {}", next.Path.string(), error);

    lock.lock();
    _busy = false;
    if (!ok) ++_failures;
    if (_queue.empty()) _idle.notify_all();
  }
}

}  // namespace Engine
