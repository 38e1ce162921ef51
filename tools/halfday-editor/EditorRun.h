#pragma once
// One run of the video timeline editor on a backend the caller made: the game's and the
// editor's types registered, the clips' pictures pointed at the editor's render texture, and
// the editor's scene opened. The tool and the tests start the editor through it.
#include "app/GameStartup.h"

#include <memory>
#include <string>

namespace Engine {
class VideoCamera;
}

namespace Tools {

class EditorRun {
 public:
  static constexpr const char* SceneName = "VideoTimelineEditor";

  // Needs the current runtime and a backend that is open (its UI system runs).
  explicit EditorRun(Engine::VideoCamera* camera);
  ~EditorRun();
  EditorRun(const EditorRun&) = delete;
  EditorRun& operator=(const EditorRun&) = delete;

  // Loads the editor's scene alone; false (logged) when it could not be loaded.
  bool Open();
  Halfday::GameStartup& Startup() { return _startup; }

 private:
  Halfday::GameStartup _startup;
};

}  // namespace Tools
