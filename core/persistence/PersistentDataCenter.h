#pragma once
// The scene-placed manager of the persisted records: it holds the eight holders the game uses
// (editor references) and loads them once, when it wakes, before any other component needs a
// record. Callers reach a record through PersistentDataCenter::Instance() and a holder's Data.
//
// The gameplay, dialogue and watched-list holders are defined with the gameplay records; their
// accessors compile where those types are complete. Until their fields are typed, scene data
// must reference an object that carries only that one holder.
#include "core/persistence/PersistentDataHolder.h"
#include "core/singletons/MonoSingleton.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Subject.h"

#include <memory>

namespace Halfday {

class DisplaySettingData;
class AudioSettingData;
class ControlSettingData;
class LocalizeSettingData;
class GameplayData;
class GameDialogueSaveData;
class VideoWatchedData;
class VideoPermanantWatchedData;

class PersistentDataCenter : public MonoSingleton<PersistentDataCenter> {
  HALFDAY_COMPONENT(PersistentDataCenter, "Halfday::PersistentDataCenter")

 public:
  static void DescribeFields(Engine::FieldList<PersistentDataCenter>& f);

  // Raised after each load pass, also when nothing was loaded because the records already were.
  static Engine::Subject<Engine::Unit>& OnLocalFileLoaded();

  Engine::Ref<Halfday::DisplaySettingData> DisplaySettingData() const;
  Engine::Ref<Halfday::AudioSettingData> AudioSettingData() const;
  Engine::Ref<Halfday::ControlSettingData> ControlSettingData() const;
  Engine::Ref<Halfday::LocalizeSettingData> LocalizeSettingData() const;
  template <typename H = Halfday::GameplayData>
  Engine::Ref<H> GameplayData() const {
    return std::dynamic_pointer_cast<H>(_gameplayData);
  }
  template <typename H = Halfday::GameDialogueSaveData>
  Engine::Ref<H> GameDialogueSaveData() const {
    return std::dynamic_pointer_cast<H>(_gameDialogueSaveData);
  }
  template <typename H = Halfday::VideoWatchedData>
  Engine::Ref<H> VideoWatchedData() const {
    return std::dynamic_pointer_cast<H>(_videoWatchedData);
  }
  template <typename H = Halfday::VideoPermanantWatchedData>
  Engine::Ref<H> VideoPermanantWatchedData() const {
    return std::dynamic_pointer_cast<H>(_videoPermanantWatchedData);
  }

  // Loads every present holder, in order, the first time; then raises OnLocalFileLoaded.
  void LoadPersistentData();
  bool IsInit() const { return isInit; }

  // The editor references, for code that builds the center without scene data.
  // Set them before the center wakes (on an inactive object); empty ones are skipped.
  struct Holders {
    Engine::Ref<Halfday::DisplaySettingData> Display;
    Engine::Ref<Halfday::AudioSettingData> Audio;
    Engine::Ref<PersistentDataHolderBase> Gameplay;
    Engine::Ref<Halfday::ControlSettingData> Control;
    Engine::Ref<Halfday::LocalizeSettingData> Localize;
    Engine::Ref<PersistentDataHolderBase> Dialogue;
    Engine::Ref<PersistentDataHolderBase> Watched;
    Engine::Ref<PersistentDataHolderBase> PermanentWatched;
  };
  void SetHolders(Holders holders);

 protected:
  // Runs when the center wakes: the base set-up, then the load pass.
  void Init() override;

 private:
  Engine::Ref<Halfday::DisplaySettingData> _displaySettingData;
  Engine::Ref<Halfday::AudioSettingData> _audioSettingData;
  Engine::Ref<Halfday::ControlSettingData> _controlSettingData;
  Engine::Ref<PersistentDataHolderBase> _gameplayData;
  Engine::Ref<Halfday::LocalizeSettingData> _localizeSettingData;
  Engine::Ref<PersistentDataHolderBase> _gameDialogueSaveData;
  Engine::Ref<PersistentDataHolderBase> _videoWatchedData;
  Engine::Ref<PersistentDataHolderBase> _videoPermanantWatchedData;
  bool isInit = false;
};

// Registers the center and the settings holders with the component registry.
void RegisterPersistenceComponents();

}  // namespace Halfday
