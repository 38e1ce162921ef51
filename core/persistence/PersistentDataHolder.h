#pragma once
// A component that owns one persisted record and its file:
//   <data folder>/<DirectoryPath>/<Filename>.text, one compact JSON object (UTF-8, no BOM).
// LoadData reads the file, or makes and saves the defaults when it is missing. A file that
// exists but holds no record (unreadable, empty, malformed, not an object, a member of the
// wrong type) is kept as "<Filename>.text.bad", logged as an error, and the record starts from
// its defaults, which are saved. An enumeration member outside its range takes the field's
// default with a warning. SaveData serialises on the main thread and hands the text to the
// shared background writer, which replaces the file atomically and in order; it returns at once.
//
// Data is shared: watchers set up on a holder keep the record object they were given, so a
// record put into Data later is a new object they do not see.
#include "core/persistence/PersistentData.h"
#include "engine/json/JsonRecord.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Object.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Halfday {

class PersistentDataHolderBase : public Engine::Component {
 public:
  // Editor data: the folder under the data folder, and the file name without extension.
  std::string DirectoryPath;
  std::string Filename;

  // The fields scene data sets, found by the registry for every holder type; a holder with
  // fields of its own describes them and calls this.
  template <typename H>
  static void DescribeFields(Engine::FieldList<H>& f) {
    f.Add("DirectoryPath", static_cast<std::string H::*>(&PersistentDataHolderBase::DirectoryPath))
        .Add("Filename", static_cast<std::string H::*>(&PersistentDataHolderBase::Filename));
  }

  virtual void LoadData() = 0;
  // Returns before the write has finished.
  virtual void SaveData() = 0;
  // Replaces Data with a new record holding the record type's defaults.
  virtual void CreateDefaultData() = 0;
  // The record's JSON text in the preferences store under PreferencesKey() (kept for the
  // phone builds; the game itself uses the files).
  virtual void SaveDataWithMobile() = 0;
  virtual void LoadDataWithMobile() = 0;

  // The record file; none (logged) when DirectoryPath or Filename would leave the data folder.
  std::optional<std::filesystem::path> FilePath() const;
  // DirectoryPath + "/" + Filename + ".text".
  std::string PreferencesKey() const;
  // "<object name> (<type name>)", as the save log names the holder.
  std::string Describe() const;

 protected:
  // The file's text; none when the file does not exist. A read error is logged and gives "".
  std::optional<std::string> ReadRecordText() const;
  // Keeps the unreadable file aside and logs why.
  void KeepAsBad(const std::filesystem::path& file, const std::string& reason) const;
  void LogWarnings(const std::vector<std::string>& warnings, std::string_view source) const;
  // Creates the folder and queues the write.
  void WriteRecordText(std::string text) const;
  std::optional<std::string> ReadPreferencesText() const;
  void WritePreferencesText(std::string text) const;

 private:
  // The last resolved file, reused while the data folder and names stay the same.
  struct ResolvedPath {
    std::filesystem::path DataPath;
    std::string DirectoryPath;
    std::string Filename;
    std::optional<std::filesystem::path> File;
  };
  mutable std::optional<ResolvedPath> _resolved;
};

namespace Detail {
void LogHolderLoadStart();
void LogHolderSave(const PersistentDataHolderBase& holder);
void LogUnreadablePreferences(const PersistentDataHolderBase& holder, const std::string& reason);
}  // namespace Detail

template <typename T>
class PersistentDataHolder : public PersistentDataHolderBase {
 public:
  std::shared_ptr<T> Data = std::make_shared<T>();

  void LoadData() override {
    Detail::LogHolderLoadStart();
    if (std::optional<std::string> text = ReadRecordText()) {
      T record{};
      Engine::Json::ReadResult read = Engine::Json::FromJson(*text, record);
      if (read) {
        LogWarnings(read.Warnings, FilePath()->string());
        Data = std::make_shared<T>(std::move(record));
        return;
      }
      KeepAsBad(*FilePath(), read.Error);
    }
    CreateDefaultData();
    SaveData();
  }

  void SaveData() override {
    Detail::LogHolderSave(*this);
    WriteRecordText(Engine::Json::ToJson(*Data));
  }

  void SaveDataWithMobile() override { WritePreferencesText(Engine::Json::ToJson(*Data)); }

  void LoadDataWithMobile() override {
    if (std::optional<std::string> text = ReadPreferencesText()) {
      T record{};
      Engine::Json::ReadResult read = Engine::Json::FromJson(*text, record);
      if (read) {
        LogWarnings(read.Warnings, PreferencesKey());
        Data = std::make_shared<T>(std::move(record));
        return;
      }
      Detail::LogUnreadablePreferences(*this, read.Error);
    }
    CreateDefaultData();
    SaveDataWithMobile();
  }

};

}  // namespace Halfday
