/*
 * Sends each log line to stderr, to the open file and then to the sinks, in that order, on the
 * calling thread. The settings and sinks live in one shared LogState, guarded by its mutex. The
 * on/off switch alone is atomic, so a disabled log takes no lock.
 */
#include "engine/kernel/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace Engine {

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  // Reached only by a value cast from outside the enum.
  return "?";
}

namespace {
struct LogState {
  std::recursive_mutex mutex;
  std::vector<std::pair<int, Log::Sink>> sinks;
  int nextId = 1;
  std::FILE* file = nullptr;
  bool stderrEnabled = true;
  std::atomic<bool> enabled{true};  // read without the lock
};

LogState& State() {
  // Built on first use, so logging works even from another file's static initializers.
  static LogState state;
  return state;
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  if (!s.enabled.load(std::memory_order_relaxed)) return;
  // Recursive: a sink may log while handling a line (it is then delivered to all sinks again).
  std::lock_guard lock(s.mutex);
  if (s.stderrEnabled) fmt::print(stderr, "[{}] {}\n", LogLevelName(level), text);
  if (s.file) {
    fmt::print(s.file, "[{}] {}\n", LogLevelName(level), text);
    // Flushed line by line so the last lines survive a crash.
    std::fflush(s.file);
  }
  LogLine line{level, std::string(text)};
  auto sinks = s.sinks;  // a sink may remove itself
  // The lock is still held, so other threads' lines wait until the sinks return.
  for (auto& [id, sink] : sinks) sink(line);
}

int AddSink(Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

void RemoveSink(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.sinks, [id](auto& p) { return p.first == id; });
}

bool OpenFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // Closed first, so a failed open leaves no file in use.
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "a");
  return s.file != nullptr;
}

void SetStderrEnabled(bool enabled) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.stderrEnabled = enabled;
}

void SetEnabled(bool enabled) { State().enabled.store(enabled, std::memory_order_relaxed); }

bool Enabled() { return State().enabled.load(std::memory_order_relaxed); }

}  // namespace Log
}  // namespace Engine
