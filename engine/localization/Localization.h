#pragma once
// The localization system: the available locales, the selected one, string tables and audio
// tables by table name and entry key. Game code reaches the current runtime's system through
// Localization::Current(); tests may build their own on a fixture folder.
//
// Data, under <assets>/localization/:
//   locales.json        {"locales": [{"code": "en", "name": "English"}, ...]} in index order
//   strings/<Table>.json {"<key>": {"<locale code>": "<text>", ...}, ...}
//   audio/<Table>.json   {"<key>": {"<locale code>": "<audio asset key>", ...}, ...}
// A missing entry (or a missing translation of one) gives the key itself, with a warning.
//
// Not a text shaper or font chooser (the UI layer does that), not an audio loader: an audio
// entry names the asset the audio layer loads.
#include "engine/kernel/Task.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Localization {

struct Locale {
  std::string Code;  // "en", "th", "zh-Hans", "zh-Hant"
  std::string Name;
};

// Ends a handler registration when destroyed or reset; safe after its system is gone.
class Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<void> owner, std::function<void()> end);
  Subscription(Subscription&&) noexcept;
  Subscription& operator=(Subscription&&) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }
  void Reset();

 private:
  std::weak_ptr<void> _owner;
  std::function<void()> _end;
};

class LocalizationSystem {
 public:
  // Tables are read from folder by Initialize / InitializationOperation.
  explicit LocalizationSystem(std::filesystem::path folder);
  ~LocalizationSystem();
  LocalizationSystem(const LocalizationSystem&) = delete;
  LocalizationSystem& operator=(const LocalizationSystem&) = delete;

  // The current runtime's system on <assets>/localization (made on first use, ended with the
  // runtime). Main thread only.
  static LocalizationSystem& Current();

  // Reads the locales and every table at once; the first locale becomes the selected one.
  // From then on, texts without a language of their own are drawn in the selected locale's.
  // False (each problem logged) when the locale list cannot be read; a broken table is
  // logged and skipped. Once initialised, later calls do nothing and return true.
  // Current() initialises its system when it makes it.
  bool Initialize();
  // Initialize as an awaitable operation, for start-up code that waits for the system.
  Task<bool> InitializationOperation();
  bool IsInitialized() const { return _initialized; }

  const std::vector<Locale>& AvailableLocales() const { return _locales; }
  // -1 before initialisation.
  int SelectedLocaleIndex() const { return _selected; }
  const Locale* SelectedLocale() const;
  // Selects the locale at index and tells the handlers; an index outside the list logs an
  // error and changes nothing (false). Selecting the selected locale again tells no one.
  bool SetSelectedLocale(int index);
  // Runs after each change of the selected locale.
  [[nodiscard]] Subscription OnSelectedLocaleChanged(std::function<void(const Locale&)> handler);

  // The entry's text in the selected locale; the key itself (with a warning) when missing.
  std::string GetString(std::string_view table, std::string_view key) const;
  // The entry's audio asset key in the selected locale; empty (with a warning) when missing.
  std::string GetAudioAsset(std::string_view table, std::string_view key) const;
  // Exact lookups without fallback or warning.
  std::optional<std::string> FindString(std::string_view table, std::string_view key, std::string_view locale) const;
  std::optional<std::string> FindAudioAsset(std::string_view table, std::string_view key,
                                            std::string_view locale) const;
  bool HasStringTable(std::string_view table) const { return _strings.contains(table); }
  bool HasAudioTable(std::string_view table) const { return _audio.contains(table); }
  // Expires with the system; references check it before they use a system they keep.
  std::weak_ptr<void> LifetimeToken() const { return _handlers; }

  // Entry key -> locale code -> value.
  using Table = std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>;
  using Tables = std::map<std::string, Table, std::less<>>;

 private:
  struct Loaded {
    bool Ok = false;
    std::vector<Locale> Locales;
    Tables Strings;
    Tables Audio;
    std::vector<std::string> Errors;
  };
  static Loaded Load(const std::filesystem::path& folder);
  std::optional<std::string> Find(const Tables& tables, std::string_view table, std::string_view key,
                                  std::string_view locale) const;

  struct Handlers {
    int nextId = 1;
    std::vector<std::pair<int, std::function<void(const Locale&)>>> list;
  };

  std::filesystem::path _folder;
  bool _initialized = false;
  // Texts without a language of their own follow the selected locale (its fonts and breaks);
  // the language they had before is given back when the system ends.
  std::optional<std::string> _textLanguageBefore;
  std::vector<Locale> _locales;
  int _selected = -1;
  Tables _strings;
  Tables _audio;
  std::shared_ptr<Handlers> _handlers = std::make_shared<Handlers>();
};

namespace Detail {
// One table entry followed across locale changes; LocalizedString and LocalizedAudio differ
// only in which tables they read. A copy refers to the same entry without the handler.
class EntryReference {
 public:
  enum class Kind { String, Audio };
  explicit EntryReference(Kind kind, std::string table = {}, std::string entry = {});
  EntryReference(const EntryReference& other);
  EntryReference& operator=(const EntryReference& other);
  EntryReference(EntryReference&&) noexcept = default;
  EntryReference& operator=(EntryReference&&) noexcept = default;

  const std::string& TableName() const { return _state->table; }
  const std::string& Entry() const { return _state->entry; }
  bool IsEmpty() const { return _state->table.empty() || _state->entry.empty(); }
  // A changed reference tells the handler.
  void SetReference(std::string table, std::string entry);
  void SetEntry(std::string entry);

  std::string Value(const LocalizationSystem& system) const;
  // handler(value) runs at once and then after each locale or reference change, until the
  // subscription ends. One handler per reference; a new call replaces the old one.
  [[nodiscard]] Subscription Changed(std::function<void(const std::string&)> handler, LocalizationSystem& system);

 private:
  struct State {
    Kind kind = Kind::String;
    std::string table;
    std::string entry;
    LocalizationSystem* system = nullptr;  // valid while lifetime is alive
    std::weak_ptr<void> lifetime;
    std::function<void(const std::string&)> handler;
    int generation = 0;
    Subscription localeSubscription;
    void Notify() const;
  };
  std::shared_ptr<State> _state;
};
}  // namespace Detail

// A reference to one entry of a string table: its text in the selected locale, at once.
class LocalizedString : public Detail::EntryReference {
 public:
  LocalizedString(std::string table = {}, std::string entry = {})
      : EntryReference(Kind::String, std::move(table), std::move(entry)) {}
  // From the current runtime's system.
  std::string GetLocalizedString() const { return Value(LocalizationSystem::Current()); }
  std::string GetLocalizedString(const LocalizationSystem& system) const { return Value(system); }
  [[nodiscard]] Subscription StringChanged(std::function<void(const std::string&)> handler) {
    return Changed(std::move(handler), LocalizationSystem::Current());
  }
  [[nodiscard]] Subscription StringChanged(std::function<void(const std::string&)> handler,
                                           LocalizationSystem& system) {
    return Changed(std::move(handler), system);
  }
};

// A reference to one entry of an audio table: the audio asset key in the selected locale.
class LocalizedAudio : public Detail::EntryReference {
 public:
  LocalizedAudio(std::string table = {}, std::string entry = {})
      : EntryReference(Kind::Audio, std::move(table), std::move(entry)) {}
  std::string GetAssetKey() const { return Value(LocalizationSystem::Current()); }
  std::string GetAssetKey(const LocalizationSystem& system) const { return Value(system); }
  [[nodiscard]] Subscription AssetChanged(std::function<void(const std::string&)> handler) {
    return Changed(std::move(handler), LocalizationSystem::Current());
  }
  [[nodiscard]] Subscription AssetChanged(std::function<void(const std::string&)> handler,
                                          LocalizationSystem& system) {
    return Changed(std::move(handler), system);
  }
};

}  // namespace Engine::Localization
