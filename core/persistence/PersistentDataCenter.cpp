/*
 * Holds the references to the record holders and drives their shared load pass. The references
 * arrive from scene data through the described fields or from code through SetHolders, and have to
 * be there before Init runs. Init does the singleton set-up and then lets each holder load itself,
 * after which observers are told.
 */
#include "core/persistence/PersistentDataCenter.h"

#include "core/settings/SettingsHolders.h"
#include "engine/kernel/Log.h"

namespace Halfday {

void PersistentDataCenter::DescribeFields(Engine::FieldList<PersistentDataCenter>& f) {
  f.Add("_displaySettingData", &PersistentDataCenter::_displaySettingData)
      .Add("_audioSettingData", &PersistentDataCenter::_audioSettingData)
      .Add("_controlSettingData", &PersistentDataCenter::_controlSettingData)
      .Add("_gameplayData", &PersistentDataCenter::_gameplayData)
      .Add("_localizeSettingData", &PersistentDataCenter::_localizeSettingData)
      .Add("_gameDialogueSaveData", &PersistentDataCenter::_gameDialogueSaveData)
      .Add("_videoWatchedData", &PersistentDataCenter::_videoWatchedData)
      .Add("_videoPermanantWatchedData", &PersistentDataCenter::_videoPermanantWatchedData);
}

Engine::Subject<Engine::Unit>& PersistentDataCenter::OnLocalFileLoaded() {
  // Static rather than a member, so observers can subscribe before any center exists.
  static Engine::Subject<Engine::Unit> subject("PersistentDataCenter.OnLocalFileLoaded");
  return subject;
}

Engine::Ref<DisplaySettingData> PersistentDataCenter::DisplaySettingData() const { return _displaySettingData; }
Engine::Ref<AudioSettingData> PersistentDataCenter::AudioSettingData() const { return _audioSettingData; }
Engine::Ref<ControlSettingData> PersistentDataCenter::ControlSettingData() const { return _controlSettingData; }
Engine::Ref<LocalizeSettingData> PersistentDataCenter::LocalizeSettingData() const { return _localizeSettingData; }

// Replaces all eight references, so a member left empty clears its field. Nothing is loaded here,
// and once isInit is set LoadPersistentData will not load the new holders either.
void PersistentDataCenter::SetHolders(Holders holders) {
  _displaySettingData = std::move(holders.Display);
  _audioSettingData = std::move(holders.Audio);
  _gameplayData = std::move(holders.Gameplay);
  _controlSettingData = std::move(holders.Control);
  _localizeSettingData = std::move(holders.Localize);
  _gameDialogueSaveData = std::move(holders.Dialogue);
  _videoWatchedData = std::move(holders.Watched);
  _videoPermanantWatchedData = std::move(holders.PermanentWatched);
}

void PersistentDataCenter::Init() {
  MonoSingleton<PersistentDataCenter>::Init();
  LoadPersistentData();
}

void PersistentDataCenter::LoadPersistentData() {
  Engine::Log::Info("LoadPersistentData");
  if (!isInit) {
    // This order, not that of the fields, is the load order: gameplay comes before control and
    // localization. Turning the typed settings references into base ones needs their complete
    // classes, hence the SettingsHolders.h include.
    const Engine::Ref<PersistentDataHolderBase> inOrder[] = {
        _displaySettingData, _audioSettingData,     _gameplayData,     _controlSettingData,
        _localizeSettingData, _gameDialogueSaveData, _videoWatchedData, _videoPermanantWatchedData};
    for (const auto& holder : inOrder)
      if (holder) holder->LoadData();
  }
  // Set only after the loop, so a holder that throws leaves the pass open to another try, and
  // before the signal, so observers see IsInit() as true.
  isInit = true;
  // A subscriber that comes later hears nothing of this pass and has to ask IsInit().
  if (OnLocalFileLoaded().HasObservers()) OnLocalFileLoaded().OnNext();
}

void RegisterPersistenceComponents() {
  Engine::ComponentRegistry::Global().Register<PersistentDataCenter>();
  RegisterSettingsComponents();
}

}  // namespace Halfday
