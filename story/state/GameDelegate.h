#pragma once
// The notice "the dialogue system is initialised": the gameplay scene invokes it; the status
// model and the save component add their Lua watchers then. Handlers are added and removed by
// id (safe against concurrent changes); a component removes its own when it is destroyed.
#include <functional>

namespace Halfday::GameDelegate {

using DialogueInitDelegate = std::function<void()>;

int AddOnDialogueInit(DialogueInitDelegate handler);
void RemoveOnDialogueInit(int id);
// Calls the handlers present at the call, in the order added (one removed meanwhile is skipped).
void InvokeOnDialogueInit();
// Counts the invocations: a dialogue system started again gives a new number.
int DialogueGeneration();

}  // namespace Halfday::GameDelegate
