#pragma once
// The log of a scripted run: what the game told (hub events, screens taken from the pool,
// saves that reached the disk with their story values) and the script's own steps, each line
// stamped with the virtual time. Progress reports stay out, so two runs of one script on any
// machine give the same log.
#include "engine/reactive/Disposable.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Runtime;
}

namespace Halfday::Script {

// Whether the log keeps the hub event of that name (so a script can wait for it).
bool IsLoggedEvent(std::string_view name);

enum class EntryKind { Event, Screen, Save, Step, Failure };

struct Entry {
  EntryKind Kind;
  std::string Name;    // the event, screen or slot
  std::string Detail;  // the event's value as logged
  std::string Line;  // as written to the file
};

class EventLog {
 public:
  explicit EventLog(Engine::Runtime& runtime);
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  void Add(EntryKind kind, std::string name, std::string_view detail);
  // Logs each slot file under the save folder whose text changed since the last look; call
  // once the writes of the last frame have landed.
  void LookForSaves();

  const std::vector<Entry>& Entries() const { return _entries; }
  std::string Text() const;
  bool WriteTo(const std::filesystem::path& file, std::string& error) const;

 private:
  void Subscribe();
  void ScanSaves(bool log);

  Engine::Runtime& _runtime;
  Engine::DisposableList _subscriptions;
  std::vector<Entry> _entries;
  std::map<std::string, std::string> _slotTexts;  // slot file name -> text last logged
};

}  // namespace Halfday::Script
