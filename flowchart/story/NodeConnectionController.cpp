/*
 * Runs the flowchart's opening sequence: it listens for scene changes, starts the connection build
 * and, once that has finished, refreshes the path highlight. The highlight comes last because it
 * works on connections the build creates.
 */
#include "flowchart/story/NodeConnectionController.h"

#include "core/events/GamePlayEvents.h"
#include "flowchart/story/NodeConnectGenerator.h"
#include "flowchart/story/NodeHightlightConnection.h"
#include "flowchart/timeline/TimelineInstance.h"

namespace Halfday {

using Engine::Alive;

void NodeConnectionController::DescribeFields(Engine::FieldList<NodeConnectionController>& f) {
  f.Add("_timelineInstance", &NodeConnectionController::_timelineInstance)
      .Add("_nodeHightlightConnection", &NodeConnectionController::_nodeHightlightConnection)
      .Add("_nodeConnectGenerator", &NodeConnectionController::_nodeConnectGenerator);
}

Engine::Task<void> NodeConnectionController::ComponentStart() {
  _disposables.Clear();
  // The handler holds a bare this, so the subscription must not outlive the component; OnDisable
  // ends it.
  _disposables.Add(GamePlayEvents::OnSceneChanged().Subscribe([this](SceneEnum scene) {
    if (scene == SceneEnum::GamePlay && Alive(_timelineInstance) && Alive(_timelineInstance->ContentObject))
      _timelineInstance->ContentObject->SetActive(false);
  }));
  UpdateNodeConnection().Forget();
  co_return;
}

Engine::Task<void> NodeConnectionController::UpdateNodeConnection() {
  // Keeps this object's memory valid across the wait; the Alive test below then skips the
  // highlight if the component was destroyed meanwhile.
  auto self = std::static_pointer_cast<NodeConnectionController>(shared_from_this());
  if (Alive(_nodeConnectGenerator)) {
    auto generator = _nodeConnectGenerator;
    auto run = generator->UpdateNodeConnection();
    co_await run;
  }
  if (Alive(self)) self->UpdateTimelinePath();
}

void NodeConnectionController::UpdateTimelinePath() {
  if (Alive(_nodeHightlightConnection)) _nodeHightlightConnection->UpdateTimelinePath();
}

void NodeConnectionController::OnDisable() { _disposables.Clear(); }

}  // namespace Halfday
