/*
 * Turns each entry of a scene-authored table into a named clone of a template when scene data
 * invokes its operation. Runs add up: clones from an earlier run stay, so invoking it twice gives
 * two objects per key.
 */
#include "authoring/nodes/CreateNodeConnection.h"

#include "engine/kernel/Log.h"
#include "engine/kernel/SceneData.h"

namespace Halfday {

void CreateNodeConnection::DescribeFields(Engine::FieldList<CreateNodeConnection>& f) {
  f.Add("_uiNodePrefab", &CreateNodeConnection::_uiNodePrefab);
  f.Add("_parent", &CreateNodeConnection::_parent);
  f.Add("_dataDictionary", &CreateNodeConnection::_dataDictionary);
  f.AddOperation("CreateNode", &CreateNodeConnection::CreateNode);
}

void CreateNodeConnection::CreateNode() {
  if (!Engine::Alive(_uiNodePrefab)) {
    Engine::Log::Error("CreateNodeConnection on {}: no node template", Owner().Name());
    return;
  }
  // The table is a list of pairs, so a repeated key gives two nodes of the same name.
  for (const auto& [key, value] : _dataDictionary) {
    auto node = Engine::Instantiate(_uiNodePrefab, _parent);
    if (node) node->SetName(key);
  }
}

}  // namespace Halfday
