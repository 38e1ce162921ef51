#pragma once
// What the game needs before its first scene: every component type its scene data places,
// the game's audio mixer, the content system and the built-in resources of the run, and the
// start-up scene loaded.
#include "engine/content/BuiltinResources.h"
#include "engine/content/ContentSystem.h"

namespace Engine {
class AudioMixer;
class VideoCamera;
}

#include <filesystem>
#include <memory>
#include <string>

namespace Halfday {

// Registers every component type the game's scene data places and the story's timeline track
// kinds; safe to call again.
void RegisterGameComponentTypes();

class GameStartup {
 public:
  // resources: empty for <assets>/resources. Needs the current runtime.
  explicit GameStartup(Engine::Content::ContentOptions content = {}, std::filesystem::path resources = {});
  ~GameStartup();
  GameStartup(const GameStartup&) = delete;
  GameStartup& operator=(const GameStartup&) = delete;

  // Loads the scene alone from assets/scenes; false (logged) when it could not be loaded.
  bool LoadScene(const std::string& name);

  // The camera the story's clips draw their pictures on (the window's); forgotten with the
  // start-up, which the backend outlives.
  void SetVideoCamera(Engine::VideoCamera* camera);

  Engine::Content::ContentSystem& Content() { return *_content; }
  Engine::AudioMixer& Mixer() { return *_mixer; }

 private:
  std::unique_ptr<Engine::AudioMixer> _mixer;
  std::unique_ptr<Engine::Content::ContentSystem> _content;
  std::unique_ptr<Engine::Content::BuiltinResources> _resources;
};

}  // namespace Halfday
