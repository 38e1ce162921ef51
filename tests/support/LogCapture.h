/*
 * Switches the log's stderr output off and adds a sink that copies log lines into a vector, which
 * a test can search, count or empty. The destructor undoes both, so capturing lasts as long as the
 * object.
 */
#pragma once
// Captures the engine log for a test; stderr stays quiet meanwhile.
#include "engine/kernel/Log.h"

#include <algorithm>
#include <string>
#include <vector>

namespace TestSupport {

class LogCapture {
 public:
  LogCapture() {
    Engine::Log::SetStderrEnabled(false);
    _id = Engine::Log::AddSink([this](const Engine::LogLine& line) { _lines.push_back(line); });
  }
  ~LogCapture() {
    // The sink points at this object, so it is removed before _lines is destroyed.
    Engine::Log::RemoveSink(_id);
    Engine::Log::SetStderrEnabled(true);
  }
  const std::vector<Engine::LogLine>& Lines() const { return _lines; }
  bool Contains(Engine::LogLevel level, const std::string& part) const {
    return std::any_of(_lines.begin(), _lines.end(), [&](auto& l) {
      return l.level == level && l.text.find(part) != std::string::npos;
    });
  }
  int Count(Engine::LogLevel level) const {
    return static_cast<int>(std::count_if(_lines.begin(), _lines.end(), [&](auto& l) { return l.level == level; }));
  }
  void Clear() { _lines.clear(); }

 private:
  int _id = 0;
  std::vector<Engine::LogLine> _lines;
};

}  // namespace TestSupport
