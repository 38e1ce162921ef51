/*
 * Keeps sets of template objects by key, and can fill them from the nodes and ports of an existing
 * graph. Update acts on the generateTemplate flag and walks the graph; each node and port goes
 * through InstantiateAndAddTemplate, which copies it below the inactive holder and lists it under
 * its id. Node copies are then stripped of their ports. Lookups take the first item with the key
 * and fall back to the set's default.
 */
#include "flowchart/graph/DeserializationTemplates.h"

#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/Port.h"

#include "engine/kernel/SceneData.h"

#include <utility>

namespace Halfday::Graph {

namespace {

using TemplateTable = std::vector<std::pair<std::string, Engine::Ref<Engine::GameObject>>>;

// A set in scene data: "<name>" [[key, {"ref": id}], ...] and "<name>Default" {"ref": id}.
void AddTemplates(Engine::FieldList<DeserializationTemplates>& f, const std::string& name,
                  Templates DeserializationTemplates::*member) {
  // The member pointer lets one function describe all four sets. The lambdas capture it by value
  // because they are kept in the field list after this call returns.
  f.AddProperty<TemplateTable>(
      name,
      [member](const DeserializationTemplates& d) {
        TemplateTable table;
        for (auto& item : (d.*member).templates) table.emplace_back(item.key, item.templateObject);
        return table;
      },
      [member](DeserializationTemplates& d, TemplateTable table) {
        auto& items = (d.*member).templates;
        // Reading replaces the set's items rather than adding to them.
        items.clear();
        for (auto& [key, object] : table) items.push_back({key, object});
      });
  f.AddProperty<Engine::Ref<Engine::GameObject>>(
      name + "Default", [member](const DeserializationTemplates& d) { return (d.*member).defaultTemplate; },
      [member](DeserializationTemplates& d, Engine::Ref<Engine::GameObject> object) {
        (d.*member).defaultTemplate = std::move(object);
      });
}

}  // namespace

void DeserializationTemplates::DescribeFields(Engine::FieldList<DeserializationTemplates>& f) {
  AddTemplates(f, "nodeTemplates", &DeserializationTemplates::nodeTemplates);
  AddTemplates(f, "portInTemplates", &DeserializationTemplates::portInTemplates);
  AddTemplates(f, "portOutTemplates", &DeserializationTemplates::portOutTemplates);
  AddTemplates(f, "portAllTemplates", &DeserializationTemplates::portAllTemplates);
  f.Add("graphManager", &DeserializationTemplates::graphManager);
  f.Add("generateTemplate", &DeserializationTemplates::generateTemplate);
}

Engine::GameObject* Templates::Find(std::string_view key) const {
  // A key that is listed with an empty object also ends at the default, since the search returns
  // null for it.
  if (Engine::GameObject* found = FindInTemplatesOnly(key)) return found;
  return defaultTemplate.get();
}

Engine::GameObject* Templates::FindInTemplatesOnly(std::string_view key) const {
  for (auto& item : templates)
    if (item.key == key) return item.templateObject.get();
  return nullptr;
}

Templates& DeserializationTemplates::PortTemplates(PolarityType polarity) {
  switch (polarity) {
    case PolarityType::In: return portInTemplates;
    case PolarityType::Out: return portOutTemplates;
    // All shares the return below the switch, which also gives any value outside the enum a set.
    case PolarityType::All: break;
  }
  return portAllTemplates;
}

const Templates& DeserializationTemplates::PortTemplates(PolarityType polarity) const {
  // The other overload only picks a member and changes nothing, so dropping const here leads to no
  // write.
  return const_cast<DeserializationTemplates*>(this)->PortTemplates(polarity);
}

Engine::Ref<Engine::GameObject> DeserializationTemplates::Holder() {
  // Made on first use and again if it was destroyed. It is made inactive before any copy is placed
  // below it, so the copies do not wake.
  if (!_holder || _holder->IsDestroyed()) {
    _holder = Engine::GameObject::Create("Templates", OwnerRef());
    _holder->SetActive(false);
  }
  return _holder;
}

Engine::GameObject* DeserializationTemplates::InstantiateAndAddTemplate(Templates& set, const std::string& key,
                                                                         const Engine::GameObject& object) {
  if (set.FindInTemplatesOnly(key)) return nullptr;
  // The object must be owned by a shared pointer, as shared_from_this requires. The const cast is
  // there for Instantiate's parameter.
  auto copy = Engine::Instantiate(std::const_pointer_cast<Engine::GameObject>(object.shared_from_this()), Holder());
  if (!copy) return nullptr;
  copy->LocalTransform().LocalPosition = {};
  copy->LocalTransform().LocalRotation = {};
  set.templates.push_back({key, copy});
  return copy.get();
}

namespace {
// The ports below an object, at any depth, in tree order (inactive ones too).
void CollectPorts(Engine::GameObject& object, std::vector<Engine::Ref<Engine::GameObject>>& out) {
  // A parent goes in before its children; the caller relies on this order when it destroys the
  // list from the back.
  if (object.GetComponent<Port>()) out.push_back(object.shared_from_this());
  for (auto& child : object.Children()) CollectPorts(*child, out);
}
}  // namespace

void DeserializationTemplates::GenerateTemplatesFromGraphManager(GraphManager& graph) {
  auto nodes = graph.localNodes;  // copying nodes must not change the walk
  for (Node* node : nodes) {
    // With two nodes of id "Flow", the second gives no copy, yet its ports are still offered, as
    // they may have ids the first one's lacked.
    Engine::GameObject* copy = InstantiateAndAddTemplate(nodeTemplates, node->ID(), node->Owner());
    for (Port* port : node->ports) InstantiateAndAddTemplate(PortTemplates(port->Polarity()), port->ID(), port->Owner());
    if (!copy) continue;
    std::vector<Engine::Ref<Engine::GameObject>> ports;
    // Walked backwards below, so a port nested in another goes before its holder. The copy itself
    // is spared if it carries a Port, since destroying it would lose the new template.
    CollectPorts(*copy, ports);
    // The copy never woke (its holder is inactive), so its ports go at once: a rebuild in this
    // same frame must not copy them.
    for (auto it = ports.rbegin(); it != ports.rend(); ++it)
      if (*it != copy->shared_from_this()) Engine::GameObject::DestroyImmediate(*it);
  }
}

void DeserializationTemplates::Update() {
  if (!generateTemplate) return;
  // Cleared before the manager is checked, so a request made without a manager is dropped rather
  // than kept for later.
  generateTemplate = false;
  if (graphManager) GenerateTemplatesFromGraphManager(*graphManager);
}

}  // namespace Halfday::Graph
