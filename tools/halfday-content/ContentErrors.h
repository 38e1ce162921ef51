#pragma once
// The refusals of one content build, each "FILE:LINE: message" (or "FILE: message" when no line
// applies), kept in the order found so an author fixes them top down.
#include <string>
#include <vector>

namespace Tools::Content {

struct SourceRecord;

class ContentErrors {
 public:
  void Add(const std::string& file, int line, const std::string& message);
  void Add(const SourceRecord& record, const std::string& message);
  // For faults of no source line (an unreadable folder, a clash between two writers).
  void Add(const std::string& message);

  bool Empty() const { return _lines.empty(); }
  const std::vector<std::string>& Lines() const { return _lines; }

 private:
  std::vector<std::string> _lines;
};

}  // namespace Tools::Content
