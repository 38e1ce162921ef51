/*
 * Queues file replacements under _mutex and applies them one at a time in Run, on the writer's own
 * thread. Write adds or updates an entry and wakes that thread; Run takes the front entry,
 * releases the lock while the disk works, then wakes the waiters. _busy and _applying keep the
 * entry visible to waiters once it has left the queue.
 */
#include "engine/files/FileWriter.h"

#include "engine/files/AtomicFile.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <algorithm>

namespace Engine {

namespace {
// Set by Shared and cleared by the destructor, so WaitForShared can look for a writer without
// creating one.
std::atomic<FileWriter*> g_shared{nullptr};

// One spelling per file, so a read names the file as its write did.
std::filesystem::path KeyOf(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  // Works on the text alone: under /game, "saves/../a.txt" becomes "/game/a.txt". Symlinks are not
  // resolved.
  return (ec ? path : absolute).lexically_normal();
}

bool SameOrBelow(const std::filesystem::path& file, const std::filesystem::path& path) {
  const std::string& f = file.native();
  const std::string& p = path.native();
  if (f.size() == p.size()) return f == p;
  // The slash test keeps "/s/ab" from counting as below "/s/a".
  return f.size() > p.size() && f.compare(0, p.size(), p) == 0 && (p.ends_with('/') || f[p.size()] == '/');
}
}  // namespace

FileWriter::FileWriter() {
  // The log must outlive the shared writer, which may still report failures while it drains
  // at exit: touching it here finishes its construction first, so it is destroyed later.
  Log::RemoveSink(0);
  _thread = std::thread([this] { Run(); });
}

FileWriter::~FileWriter() {
  FileWriter* self = this;
  // Clears g_shared only if it points to this writer, so destroying a separate one leaves the
  // shared one in place.
  g_shared.compare_exchange_strong(self, nullptr);
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
  }
  _wake.notify_all();
  _thread.join();
}

FileWriter& FileWriter::Shared() {
  static FileWriter writer;
  g_shared.store(&writer, std::memory_order_release);
  // Checked on each call, since another runtime may be current by now; one already registered is
  // ignored.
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
    // Forgetting the runtime lets a later one at the same address register again.
    std::erase(_drainingRuntimes, owner);
  });
}

void FileWriter::Write(std::filesystem::path path, std::string bytes) {
  std::filesystem::path key = KeyOf(path);
  {
    std::lock_guard lock(_mutex);
    // An entry being applied has left the queue, so a new write of its path is queued afresh. A
    // replaced entry keeps its place and is not counted twice.
    auto queued = std::find_if(_queue.begin(), _queue.end(), [&](const Pending& p) { return p.Key == key; });
    if (queued != _queue.end()) {
      queued->Bytes = std::move(bytes);
    } else {
      _queue.push_back({std::move(path), std::move(key), std::move(bytes)});
      _outstanding.fetch_add(1, std::memory_order_release);
    }
  }
  _wake.notify_one();
}

bool FileWriter::Touches(const std::filesystem::path& key) const {
  if (_busy && SameOrBelow(_applying, key)) return true;
  return std::any_of(_queue.begin(), _queue.end(), [&](const Pending& p) { return SameOrBelow(p.Key, key); });
}

void FileWriter::WaitFor(const std::filesystem::path& path) {
  // The writer's thread must not wait here: only it can clear _busy, so it would block forever.
  if (_outstanding.load(std::memory_order_acquire) == 0 || std::this_thread::get_id() == _writerThread.load()) return;
  const std::filesystem::path key = KeyOf(path);
  std::unique_lock lock(_mutex);
  _idle.wait(lock, [&] { return !Touches(key); });
}

void FileWriter::WaitForShared(const std::filesystem::path& path) {
  if (FileWriter* writer = g_shared.load(std::memory_order_acquire)) writer->WaitFor(path);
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
  _writerThread.store(std::this_thread::get_id());
  std::unique_lock lock(_mutex);
  for (;;) {
    _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
    // Tested before _stopping, so a stop with three writes queued still applies all three.
    if (_queue.empty()) {
      if (_stopping) return;
      continue;
    }
    Pending next = std::move(_queue.front());
    _queue.pop_front();
    // Set under the same lock as the pop, so no waiter finds the entry in neither place.
    _busy = true;
    _applying = next.Key;
    lock.unlock();

    std::string error;
    bool ok = Files::ReplaceFile(next.Path, next.Bytes, &error);
    if (!ok) Log::Error("[FileWriter] Failed to write {}: {}", next.Path.string(), error);

    lock.lock();
    _busy = false;
    if (!ok) ++_failures;
    _outstanding.fetch_sub(1, std::memory_order_release);
    // Readers of this one file wait as well as those of the whole queue.
    _idle.notify_all();
  }
}

}  // namespace Engine
