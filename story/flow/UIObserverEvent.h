#pragma once
// Turns the story's five screen moments on the hub into screens taken from the pools under the
// UI root: the result screen (and the Result state), the day or night map by IsDay, the
// game-end and game-over screens with their text reference, and the chat-message screen. The
// screens are not kept; each closes itself. A scene component without state: it listens from
// its first frame until it is destroyed, so a moment published earlier opens nothing.
#include "engine/kernel/ComponentRegistry.h"

#include <string>
#include <string_view>

namespace Halfday {

class UIObserverEvent : public Engine::Component {
  HALFDAY_COMPONENT(UIObserverEvent, "Halfday::UIObserverEvent")

 protected:
  void FirstFrame() override { AddListener(); }

 private:
  void AddListener();
  // A missing pool has been logged by the pool manager; a screen without UIGameEnd is logged here.
  static void OpenGameEnd(std::string_view key, const std::string& reference);
};

// Registers the screen opener for scene files.
void RegisterScreenOpenerComponents();

}  // namespace Halfday
