#pragma once
// Scene components bound to one table entry of the current runtime's localization system.
//  - LocalizeStringEvent: the entry's text in the selected locale, written at once into its
//    Text (the one set, else the one on its object), in that locale's language, whenever the
//    entry or the locale changes, then raised on OnUpdateString. An empty entry gives empty text. While disabled it follows
//    nothing; enabling refreshes it.
//  - LocalizeAudioClipEvent: the entry's audio asset (a file under the assets folder) for the
//    selected locale, loaded on a worker whenever the entry or the locale changes, then raised
//    on OnUpdateAsset on the main thread. An empty entry, a missing asset or a failed load raise
//    null. Only the newest load is raised; one finishing after a later change is dropped.
// Main thread only.
#include "engine/audio/AudioClip.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/localization/Localization.h"
#include "engine/localization/NamedArguments.h"
#include "engine/reactive/Subject.h"
#include "engine/ui/Text.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine::Localization {

class LocalizeStringEvent : public Component {
  HALFDAY_COMPONENT(LocalizeStringEvent, "Engine.LocalizeStringEvent")

 public:
  static void DescribeFields(FieldList<LocalizeStringEvent>& f) {
    f.Add("table", &LocalizeStringEvent::_table);
    f.Add("entry", &LocalizeStringEvent::_entry);
    f.Add("target", &LocalizeStringEvent::_target);
  }

  const std::string& TableName() const { return _table; }
  const std::string& Entry() const { return _entry; }
  // The table stays; a changed entry refreshes at once.
  void SetEntry(std::string entry);
  void SetTable(std::string table);
  void ClearEntry() { SetEntry(""); }
  void SetTarget(Ref<Text> target) { _target = std::move(target); }
  // Values for the entry's named placeholders (NamedArguments.h); shown from the next refresh.
  void SetArguments(std::vector<NamedArgument> arguments) { _arguments = std::move(arguments); }
  // The entry's text in the locale selected now (the key itself, with a warning, when the
  // table lacks it), its placeholders filled.
  std::string GetLocalizedString() const;
  // Reads the entry again and writes it out.
  void RefreshString();

  Subject<std::string> OnUpdateString{"LocalizeStringEvent.OnUpdateString"};

 protected:
  void OnEnable() override;
  void OnDisable() override { _localeSubscription.Reset(); }

 private:
  std::string _table;
  std::string _entry;
  Ref<Text> _target;
  std::vector<NamedArgument> _arguments;
  Subscription _localeSubscription;
};

class LocalizeAudioClipEvent : public Component {
  HALFDAY_COMPONENT(LocalizeAudioClipEvent, "Engine.LocalizeAudioClipEvent")

 public:
  static void DescribeFields(FieldList<LocalizeAudioClipEvent>& f) {
    f.Add("table", &LocalizeAudioClipEvent::_table);
    f.Add("entry", &LocalizeAudioClipEvent::_entry);
  }

  const std::string& TableName() const { return _table; }
  const std::string& Entry() const { return _entry; }
  // The table stays; a changed entry loads again.
  void SetEntry(std::string entry);
  void SetTable(std::string table);
  // Whether a load is on its way.
  bool IsLoading() const { return _loading > 0; }

  Subject<std::shared_ptr<const AudioClip>> OnUpdateAsset{"LocalizeAudioClipEvent.OnUpdateAsset"};

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Reload();
  Task<void> Load(std::string assetKey, int generation);

  std::string _table;
  std::string _entry;
  int _generation = 0;
  int _loading = 0;
  Subscription _localeSubscription;
};

void RegisterLocalizationComponents();

}  // namespace Engine::Localization
