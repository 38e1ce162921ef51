#pragma once
// Starts the story flowchart's connection build and then its path highlight. Each start ends the
// previous start's subscriptions first, so repeated openings hold one set.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/reactive/Disposable.h"

namespace Halfday {

class NodeConnectGenerator;
class NodeHightlightConnection;
class TimelineInstance;

class NodeConnectionController : public Engine::Component {
  HALFDAY_COMPONENT(NodeConnectionController, "Halfday::NodeConnectionController")

 public:
  static void DescribeFields(Engine::FieldList<NodeConnectionController>& f);

  Engine::Ref<TimelineInstance> _timelineInstance;
  Engine::Ref<NodeHightlightConnection> _nodeHightlightConnection;
  Engine::Ref<NodeConnectGenerator> _nodeConnectGenerator;

  // Subscribes the scene change (entering play closes the panel's content) and starts the build
  // without waiting for it.
  Engine::Task<void> ComponentStart();
  // The generator's run, then the highlight.
  Engine::Task<void> UpdateNodeConnection();
  void UpdateTimelinePath();

  std::size_t SubscriptionCount() const { return _disposables.Count(); }

 protected:
  void OnDisable() override;

 private:
  Engine::DisposableList _disposables;
};

}  // namespace Halfday
