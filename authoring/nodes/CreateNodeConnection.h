#pragma once
// One node object per key of its table, cloned from the node template under the parent and
// named by the key (only the keys are used).
#include "engine/kernel/ComponentRegistry.h"

#include <string>
#include <utility>
#include <vector>

namespace Halfday {

class CreateNodeConnection : public Engine::Component {
  HALFDAY_COMPONENT(CreateNodeConnection, "Halfday::CreateNodeConnection")

 public:
  static void DescribeFields(Engine::FieldList<CreateNodeConnection>& f);
  void CreateNode();

  Engine::Ref<Engine::GameObject> _uiNodePrefab;
  Engine::Ref<Engine::GameObject> _parent;
  std::vector<std::pair<std::string, std::string>> _dataDictionary;
};

}  // namespace Halfday
