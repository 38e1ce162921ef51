#pragma once
// What a dialog-control track drives: the scene's dialogue component. The track knows only these
// operations, so it is bound to any component that offers them.
#include <string>

namespace Halfday {

class DialogControlTarget {
 public:
  virtual ~DialogControlTarget() = default;
  // The current character's conversation.
  virtual void OpenDialogue() = 0;
  // Stops every conversation.
  virtual void CloseDialogue() = 0;
  // The end of the scene.
  virtual void EndDialogue() = 0;
  virtual void SendMessage() = 0;
  virtual void GameEnd(const std::string& stringReference) = 0;
  virtual void GameOver(const std::string& stringReference) = 0;
};

}  // namespace Halfday
