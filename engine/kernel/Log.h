#pragma once
// The engine log: error, warning and info lines to stderr, to an optional log file, and to
// any number of sinks (tests capture lines through a sink). Not a tracing system: every line
// is formatted and delivered at once.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace Log {
using Sink = std::function<void(const LogLine&)>;

void Write(LogLevel level, std::string_view text);
inline void Info(std::string_view text) { Write(LogLevel::Info, text); }
inline void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
inline void Error(std::string_view text) { Write(LogLevel::Error, text); }

template <typename... Args>
void Info(fmt::format_string<Args...> f, Args&&... args) {
  Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Warning(fmt::format_string<Args...> f, Args&&... args) {
  Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Error(fmt::format_string<Args...> f, Args&&... args) {
  Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}

// Returns an id for RemoveSink.
int AddSink(Sink sink);
void RemoveSink(int id);

// Lines also go to this file (appended); an empty path closes it.
bool OpenFile(const std::string& path);
// Tests keep stderr quiet; the lines still reach the sinks and the file.
void SetStderrEnabled(bool enabled);
// The whole log's switch (on at start): while off, Write drops every line, from any thread.
void SetEnabled(bool enabled);
bool Enabled();
}  // namespace Log

}  // namespace Engine
