#pragma once
// The proof-of-concept of the conversation loader fragment, which nothing constructs: it loads
// the current conversation's "2D" or "VR" loader data and, at the asset loader's first
// completion after it starts, publishes OnLoadActorPlayableComplete once and disposes itself.
// A missing loader data or a failed load ends its subscription too.
#include "content/fragments/ConversationLoaderFragment.h"

namespace Halfday {

class PocTeyraDayActorLoaderFragment : public FragmentLoaderHandle {
 public:
  // Without a provider: the gameplay manager's current conversation.
  explicit PocTeyraDayActorLoaderFragment(ConversationLoaderFragment::ConversationProvider currentConversation = {});

  Engine::Task<void> Start() override;

 private:
  ConversationLoaderFragment::ConversationProvider _currentConversation;
};

}  // namespace Halfday
