/*
 * Loads the current conversation's assets: it works out the loader data name from the conversation
 * and the device mode, reads that data, hands it to the loader and loads. The steps do not call
 * Listen, so finishing the load does not complete the handle.
 */
#include "core/preload/PreloadIdleHandles.h"

#include "content/fragments/ConversationLoaderFragment.h"
#include "content/loader/AssetLoaderHandle.h"
#include "core/utils/Depug.h"
#include "devices/settings/GameSettings.h"
#include "engine/kernel/Log.h"

namespace Halfday {

namespace {
constexpr Engine::Color kPaleAzure{240 / 255.0f, 1, 1, 1};
}

PreloadActorConversation::PreloadActorConversation(std::function<std::string()> currentConversation)
    : _currentConversation(std::move(currentConversation)) {}

void PreloadActorConversation::Start() { Run(Steps()); }

Engine::Task<void> PreloadActorConversation::Steps() {
  auto self = shared_from_this();
  Engine::Log::Info("PreloadActorConversation");
  // Logs each finished key until the handle is disposed or abandoned.
  _disposables.push_back(AssetLoaderHandle::OnAssetLoderCompleted.Subscribe(
      [](const std::string& key) { Engine::Log::Info("LoaderCompleted {}", key); }));
  // Without a callback the name is built from an empty conversation.
  std::string conversation = _currentConversation ? _currentConversation() : std::string();
  std::string name = ConversationLoaderFragment::LoaderDataNameFor(
      conversation, GameSettings::Instance()->DeviceSetting.DeviceMode);
  Depug::LogColor("CurrentConversation " + name, kPaleAzure);
  Step("loader data");
  auto read = LoadLoaderData(name);
  // Missing data throws here, and Guarded ends the run.
  AssetLoaderData data = co_await read;
  Engine::Log::Info("LoaderData {}", data.ToString());
  Step("preload");
  Preload(data);
  Step("load");
  auto load = LoadAssets();
  co_await load;
}

}  // namespace Halfday
