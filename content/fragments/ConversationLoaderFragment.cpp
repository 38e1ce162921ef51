/*
 * Start subscribes before it reads anything, so a completion published during the load reaches the
 * handler. It then reads the loader data and passes it to the base's PreloadAndLoad. The handler's
 * captured shared pointer keeps the fragment alive after the caller drops it.
 */
#include "content/fragments/ConversationLoaderFragment.h"

#include "content/fragments/LoaderDataResource.h"
#include "content/loader/AssetLoaderHandle.h"
#include "core/events/GamePlayEvents.h"
#include "core/utils/Depug.h"
#include "devices/settings/GameSettings.h"
#include "engine/kernel/Log.h"

namespace Halfday {

namespace {
constexpr Engine::Color kPaleAzure{240 / 255.0f, 1, 1, 1};
}

ConversationLoaderFragment::ConversationLoaderFragment(ConversationProvider currentConversation)
    : _currentConversation(std::move(currentConversation)) {}

std::string ConversationLoaderFragment::LoaderDataNameFor(const std::string& conversation, DeviceMode mode) {
  // "Harbour" gives "Harbour2DLoader" in Mobile2D and "HarbourVRLoader" in any other mode.
  return conversation + (mode == DeviceMode::Mobile2D ? "2D" : "VR") + "Loader";
}

void ConversationLoaderFragment::AddListener() {
  auto self = std::static_pointer_cast<ConversationLoaderFragment>(shared_from_this());
  _disposables.push_back(AssetLoaderHandle::OnAssetLoderCompleted.Subscribe([self](const std::string& key) {
    // Dispose may destroy this handler and the `self` captured in it, so a local reference holds
    // the fragment until Dispose has returned.
    auto keep = self;
    Engine::Log::Info("ConversationLoaderFragment OnAssetLoderCompleted {}", key);
    GamePlayEvents::OnLoadActorPlayableComplete().OnNext(Engine::Unit{});
    keep->Dispose();
  }));
}

Engine::Task<void> ConversationLoaderFragment::Start() {
  // Keeps the fragment alive across the co_awaits below, even if the caller has let go of it.
  auto self = shared_from_this();
  AddListener();
  try {
    DeviceMode mode = GameSettings::Instance()->DeviceSetting.DeviceMode;
    std::string conversation = _currentConversation ? _currentConversation() : std::string();
    std::string name = LoaderDataNameFor(conversation, mode);
    Depug::LogColor("CurrentConversation " + name, kPaleAzure);
    auto read = ReadLoaderData(name);
    std::optional<AssetLoaderData> data = co_await read;
    Engine::Log::Info("LoaderData {}", data ? data->ToString() : std::string());
    // Thrown inside the try on purpose: the catch-all below then ends the subscription AddListener
    // made.
    if (!data) throw MissingLoaderData(name);
    auto load = PreloadAndLoad(name, *data);
    co_await load;
  } catch (const Engine::OperationCanceledException&) {
    throw;
  } catch (...) {
    Dispose();
    throw;
  }
}

}  // namespace Halfday
