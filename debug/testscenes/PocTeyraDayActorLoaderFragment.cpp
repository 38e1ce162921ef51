/*
 * Runs one conversation load and turns the asset loader's completion into a gameplay event. Start
 * subscribes first, then works out the loader data's name from the conversation and device mode,
 * reads it and loads it. The subscription holds the fragment itself, so Dispose is what lets both
 * go.
 */
#include "debug/testscenes/PocTeyraDayActorLoaderFragment.h"

#include "content/fragments/LoaderDataResource.h"
#include "content/loader/AssetLoaderHandle.h"
#include "core/events/GamePlayEvents.h"
#include "core/utils/Depug.h"
#include "devices/settings/GameSettings.h"
#include "engine/kernel/Log.h"
#include "story/state/GameState.h"

namespace Halfday {

namespace {
constexpr Engine::Color kPaleAzure{240 / 255.0f, 1, 1, 1};
}

// An empty provider is replaced here, so Start can call it without a check.
PocTeyraDayActorLoaderFragment::PocTeyraDayActorLoaderFragment(
    ConversationLoaderFragment::ConversationProvider currentConversation)
    : _currentConversation(currentConversation ? std::move(currentConversation)
                                               : ConversationLoaderFragment::ConversationProvider(
                                                     &GamePlayManager::GetCurrentConversation)) {}

Engine::Task<void> PocTeyraDayActorLoaderFragment::Start() {
  auto self = shared_from_this();
  Engine::Log::Info("PreloadActorConversation");
  // Subscribed before the load begins, so a completion during the load is not missed.
  _disposables.push_back(AssetLoaderHandle::OnAssetLoderCompleted.Subscribe([self](const std::string& key) {
    // Dispose may destroy this handler along with its captured self; the local copy keeps the
    // fragment alive until the call returns.
    auto keep = self;
    Engine::Log::Info("OnAssetLoderCompleted {}", key);
    GamePlayEvents::OnLoadActorPlayableComplete().OnNext(Engine::Unit{});
    keep->Dispose();
  }));
  try {
    std::string name = ConversationLoaderFragment::LoaderDataNameFor(
        _currentConversation(), GameSettings::Instance()->DeviceSetting.DeviceMode);
    Depug::LogColor("CurrentConversation " + name, kPaleAzure);
    auto read = ReadLoaderData(name);
    std::optional<AssetLoaderData> data = co_await read;
    Engine::Log::Info("LoaderData {}", data ? data->ToString() : std::string());
    // Thrown inside the try, so missing data takes the same clean-up path as a failed load.
    if (!data) throw MissingLoaderData(name);
    auto load = PreloadAndLoad(name, *data);
    co_await load;
  } catch (const Engine::OperationCanceledException&) {
    throw;
  } catch (...) {
    // Ends the subscription before the failure goes on to whoever awaits Start.
    Dispose();
    throw;
  }
}

}  // namespace Halfday
