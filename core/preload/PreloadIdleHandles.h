#pragma once
// Handles that never complete: a conversation's assets loaded outside the gameplay flow, and
// two that do nothing at all.
#include "core/preload/PreloadSceneHandle.h"

#include <functional>

namespace Halfday {

class PreloadActorConversation : public PreloadSceneHandle {
 public:
  // The name of the current conversation, from the gameplay flow.
  explicit PreloadActorConversation(std::function<std::string()> currentConversation);
  void Start() override;
  std::string_view Name() const override { return "PreloadActorConversation"; }

 private:
  Engine::Task<void> Steps();
  std::function<std::string()> _currentConversation;
};

class PreloadSceneVideo : public PreloadSceneHandle {
 public:
  void Start() override {}
  std::string_view Name() const override { return "PreloadSceneVideo"; }
};

class PreloadDizovedoToMainMenuHandle : public PreloadSceneHandle {
 public:
  void Start() override {}
  void Dispose() override {}
  std::string_view Name() const override { return "PreloadDizovedoToMainMenuHandle"; }
};

}  // namespace Halfday
