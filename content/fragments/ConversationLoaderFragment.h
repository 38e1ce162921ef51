#pragma once
// Loads the assets of the conversation just chosen: the loader data named by the conversation,
// "2D" (device mode Mobile2D) or "VR" (any other mode), and "Loader". The first loader
// completion after it starts listening, whatever its key, publishes
// GamePlayEvents::OnLoadActorPlayableComplete once and ends the fragment's subscription.
#include "content/fragments/FragmentLoaderHandle.h"
#include "core/keys/Enums.h"

#include <functional>
#include <string>

namespace Halfday {

class ConversationLoaderFragment : public FragmentLoaderHandle {
 public:
  // The name of the current conversation (the gameplay flow's current actor's day or night
  // conversation).
  using ConversationProvider = std::function<std::string()>;

  explicit ConversationLoaderFragment(ConversationProvider currentConversation);

  static std::string LoaderDataNameFor(const std::string& conversation, DeviceMode mode);

  // Fails when the loader data is missing or the load fails; the subscription is then ended,
  // so no later completion announces clips that were never loaded.
  Engine::Task<void> Start() override;

 private:
  void AddListener();
  ConversationProvider _currentConversation;
};

}  // namespace Halfday
