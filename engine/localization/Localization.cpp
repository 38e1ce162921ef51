/*
 * Loads locales, string tables and audio tables from JSON, answers lookups in the selected locale
 * and tells handlers when it changes. Current() keeps the running runtime's system in a static
 * slot, and Initialize fills it through Load, ReadTables and ReadTable. The handler list sits
 * behind a shared pointer that subscriptions hold weakly, so either side can go first. The system
 * also sets the default text language and gives the earlier one back when destroyed.
 */
#include "engine/localization/Localization.h"

#include "engine/kernel/JsonRead.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

namespace Engine::Localization {

Subscription::Subscription(std::weak_ptr<void> owner, std::function<void()> end)
    : _owner(std::move(owner)), _end(std::move(end)) {}

Subscription::Subscription(Subscription&& other) noexcept
    : _owner(std::move(other._owner)), _end(std::move(other._end)) {
  // A moved-from std::function may still hold its target; without this, both objects could end the
  // same registration.
  other._end = nullptr;
}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    Reset();
    _owner = std::move(other._owner);
    _end = std::move(other._end);
    other._end = nullptr;
  }
  return *this;
}

void Subscription::Reset() {
  // The callback is taken out before it runs, so a second Reset, even one made from inside it,
  // finds nothing to do. An expired owner means the handler list is gone.
  auto end = std::move(_end);
  _end = nullptr;
  if (end && !_owner.expired()) end();
  _owner.reset();
}

namespace {

struct CurrentSlot {
  Runtime* runtime = nullptr;
  std::unique_ptr<LocalizationSystem> system;
};
CurrentSlot& Slot() {
  static CurrentSlot slot;
  return slot;
}

// The file's parsed text; throws Json::ReadError naming the file.
nlohmann::json ReadJson(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Json::ReadError("cannot open " + path.string());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Json::Parse(text, path.string());
}

// Runs a read of the file; an error names the file and the element path.
template <typename F>
bool ReadFile(const std::filesystem::path& path, std::string& error, F&& read) {
  nlohmann::json document;
  try {
    document = ReadJson(path);
  } catch (const Json::ReadError& e) {
    error = e.what();
    return false;
  }
  // ReadJson puts the path in its own errors, so only errors from walking the document get it
  // added here.
  try {
    Json::Checked([&] { read(Json::Cursor(document)); });
    return true;
  } catch (const Json::ReadError& e) {
    error = path.string() + ": " + e.what();
    return false;
  }
}

// key -> locale code -> value; every value a text.
bool ReadTable(const std::filesystem::path& path, LocalizationSystem::Table& table, std::string& error) {
  // Filled apart and moved over only on success, so a file that fails halfway leaves the caller's
  // table as it was.
  LocalizationSystem::Table read;
  if (!ReadFile(path, error, [&](const Json::Cursor& root) {
        for (auto [key, entry] : root.Members()) {
          auto& values = read[std::string(key)];
          for (auto [code, value] : entry.Members()) values[std::string(code)] = value.AsString();
        }
      }))
    return false;
  table = std::move(read);
  return true;
}

void ReadTables(const std::filesystem::path& folder, LocalizationSystem::Tables& tables,
                std::vector<std::string>& errors) {
  std::error_code ec;
  // A missing folder is no error; there are then no tables of that kind.
  if (!std::filesystem::is_directory(folder, ec)) return;
  std::vector<std::filesystem::path> files;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    if (it->path().extension() == ".json" && it->is_regular_file()) files.push_back(it->path());
  if (ec) errors.push_back("cannot list " + folder.string() + ": " + ec.message());
  // Directory order is unspecified; sorting fixes the order of loading and of the error messages.
  // After a listing error, the files found so far are still read.
  std::sort(files.begin(), files.end());
  for (auto& file : files) {
    // The file name without its extension names the table: strings/Menu.json becomes "Menu".
    LocalizationSystem::Table table;
    std::string error;
    if (ReadTable(file, table, error))
      tables[file.stem().string()] = std::move(table);
    else
      errors.push_back(error + " (table skipped)");
  }
}

}  // namespace

LocalizationSystem::LocalizationSystem(std::filesystem::path folder) : _folder(std::move(folder)) {}

LocalizationSystem::~LocalizationSystem() {
  if (_textLanguageBefore) Text::SetDefaultLanguage(*_textLanguageBefore);
}

LocalizationSystem& LocalizationSystem::Current() {
  Runtime& runtime = Runtime::Current();
  CurrentSlot& slot = Slot();
  if (slot.runtime != &runtime || !slot.system) {
    // The assignment destroys any earlier system, which restores the text language, before
    // Initialize below records that language as the one to give back.
    slot.system = std::make_unique<LocalizationSystem>(runtime.App().AssetsPath() / "localization");
    slot.runtime = &runtime;
    runtime.AddHook(FrameHook::Teardown, [&runtime] {
      // The slot may belong to a newer runtime by now, whose system must survive this teardown.
      if (Slot().runtime != &runtime) return;
      Slot().system.reset();
      Slot().runtime = nullptr;
    });
    slot.system->Initialize();
  }
  return *slot.system;
}

LocalizationSystem::Loaded LocalizationSystem::Load(const std::filesystem::path& folder) {
  Loaded loaded;
  std::string error;
  bool listed = ReadFile(folder / "locales.json", error, [&](const Json::Cursor& root) {
    Json::Cursor list = root.Member("locales");
    if (list.Elements().size() == 0) list.Fail("must be a non-empty list");
    // Tables are looked up by code, so a code may appear once. The comparison is case-sensitive:
    // "zh-Hans" and "zh-hans" count as two.
    std::set<std::string> codes;
    for (auto entry : list.Elements()) {
      Locale locale{entry.String("code"), entry.String("name", {})};
      if (locale.Code.empty()) entry.Member("code").Fail("must not be empty");
      if (!codes.insert(locale.Code).second) entry.Fail("locale '" + locale.Code + "' is listed twice");
      loaded.Locales.push_back(std::move(locale));
    }
  });
  if (!listed) {
    // Entries read before the error are dropped and no table is read; a bad locale list fails the
    // whole load.
    loaded.Locales.clear();
    loaded.Errors.push_back(error);
    return loaded;
  }
  // Table errors are collected without clearing Ok, so a broken table does not stop the system
  // from starting.
  ReadTables(folder / "strings", loaded.Strings, loaded.Errors);
  ReadTables(folder / "audio", loaded.Audio, loaded.Errors);
  loaded.Ok = true;
  return loaded;
}

bool LocalizationSystem::Initialize() {
  if (_initialized) return true;
  Loaded loaded = Load(_folder);
  for (auto& e : loaded.Errors) Log::Error("[Localization] {}", e);
  // Nothing has been stored yet, so a later Initialize reads the files again.
  if (!loaded.Ok) return false;
  _locales = std::move(loaded.Locales);
  _strings = std::move(loaded.Strings);
  _audio = std::move(loaded.Audio);
  _selected = 0;
  _initialized = true;
  if (!_locales.empty()) {
    _textLanguageBefore = Text::DefaultLanguage();
    Text::SetDefaultLanguage(_locales.front().Code);
  }
  return true;
}

// The coroutine is eager and Initialize never suspends, so the returned task is already finished
// and awaiting it continues at once.
Task<bool> LocalizationSystem::InitializationOperation() { co_return Initialize(); }

// The pointer stays valid while the system lives, because the list is filled only once.
const Locale* LocalizationSystem::SelectedLocale() const {
  if (_selected < 0 || _selected >= static_cast<int>(_locales.size())) return nullptr;
  return &_locales[static_cast<std::size_t>(_selected)];
}

bool LocalizationSystem::SetSelectedLocale(int index) {
  if (index < 0 || index >= static_cast<int>(_locales.size())) {
    Log::Error("[Localization] No locale at index {} ({} available); the locale stays {}", index, _locales.size(),
               SelectedLocale() ? SelectedLocale()->Code : std::string("unset"));
    return false;
  }
  if (index == _selected) return true;
  _selected = index;
  if (!_textLanguageBefore) _textLanguageBefore = Text::DefaultLanguage();
  Text::SetDefaultLanguage(_locales[static_cast<std::size_t>(index)].Code);
  auto handlers = _handlers;  // a handler may end the system's runtime
  // Handlers may subscribe or unsubscribe while being told, so the loop runs on a copy. One added
  // now waits for the next change; one removed by an earlier handler is skipped by the id check.
  auto snapshot = handlers->list;
  // A copy, since the list goes away if a handler ends the system.
  const Locale locale = _locales[static_cast<std::size_t>(index)];
  for (auto& [id, handler] : snapshot) {
    bool stillThere = std::any_of(handlers->list.begin(), handlers->list.end(), [id = id](auto& h) { return h.first == id; });
    if (!stillThere) continue;
    try {
      handler(locale);
    } catch (const std::exception& e) {
      Log::Error("[Localization] A locale-change handler failed: {}", e.what());
    }
  }
  return true;
}

Subscription LocalizationSystem::OnSelectedLocaleChanged(std::function<void(const Locale&)> handler) {
  // Ids count up and are not reused, so ending an old subscription cannot remove a newer handler.
  int id = _handlers->nextId++;
  _handlers->list.emplace_back(id, std::move(handler));
  std::weak_ptr<Handlers> weak = _handlers;
  return Subscription(_handlers, [weak, id] {
    if (auto h = weak.lock()) std::erase_if(h->list, [id](auto& e) { return e.first == id; });
  });
}

// Each level must match exactly; no other locale is tried when the translation is missing.
std::optional<std::string> LocalizationSystem::Find(const Tables& tables, std::string_view table,
                                                    std::string_view key, std::string_view locale) const {
  auto t = tables.find(table);
  if (t == tables.end()) return std::nullopt;
  auto e = t->second.find(key);
  if (e == t->second.end()) return std::nullopt;
  auto v = e->second.find(locale);
  if (v == e->second.end()) return std::nullopt;
  return v->second;
}

std::optional<std::string> LocalizationSystem::FindString(std::string_view table, std::string_view key,
                                                          std::string_view locale) const {
  return Find(_strings, table, key, locale);
}

std::optional<std::string> LocalizationSystem::FindAudioAsset(std::string_view table, std::string_view key,
                                                              std::string_view locale) const {
  return Find(_audio, table, key, locale);
}

std::string LocalizationSystem::GetString(std::string_view table, std::string_view key) const {
  const Locale* locale = SelectedLocale();
  // With "th" selected, an entry "start" that has only an "en" text falls through and returns
  // "start".
  if (locale)
    if (auto text = Find(_strings, table, key, locale->Code)) return *text;
  Log::Warning("[Localization] No text for '{}' in table '{}' ({}); showing the key", key, table,
               locale ? locale->Code : std::string("no locale"));
  return std::string(key);
}

std::string LocalizationSystem::GetAudioAsset(std::string_view table, std::string_view key) const {
  const Locale* locale = SelectedLocale();
  if (locale)
    if (auto asset = Find(_audio, table, key, locale->Code)) return *asset;
  Log::Warning("[Localization] No audio for '{}' in table '{}' ({})", key, table,
               locale ? locale->Code : std::string("no locale"));
  // Empty rather than the key, so callers can tell that there is no asset to load.
  return {};
}

}  // namespace Engine::Localization
