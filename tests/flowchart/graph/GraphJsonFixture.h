#pragma once
// A graph fixture with the templates a written graph is rebuilt from: a node "Gate" (no
// ports) and ports "In" (_in), "Out" (_out) and "Any" (_all), kept under an inactive holder so
// they never join the graph lists. Nodes built by AddGate carry the same ids.
#include "GraphFixture.h"

#include "flowchart/graph/DeserializationTemplates.h"
#include "flowchart/graph/GraphRegistration.h"

#include "engine/ui/UIComponents.h"

#include <regex>
#include <string>

namespace GraphTest {

struct GateParts {
  Node* node;
  Port* in;
  Port* out;
  Port* any;
};

class GraphJsonFixture : public GraphFixture {
 protected:
  Ref<Engine::GameObject> holder;
  DeserializationTemplates* templates = nullptr;

  void MakeTemplates() {
    Engine::RegisterUIComponents();  // templates are copied through the registry
    Halfday::RegisterFlowchartGraphComponents();
    holder = Engine::GameObject::Create("Template Holder");
    holder->SetActive(false);
    auto node = Engine::GameObject::Create("Gate Template", holder);
    Engine::RectTransform::Ensure(*node)->SetSizeDelta({200, 100});
    node->AddComponent<Node>()->SetID("Gate");
    auto object = Engine::GameObject::Create("Templates");
    templates = object->AddComponent<DeserializationTemplates>().get();
    templates->nodeTemplates.templates.push_back({"Gate", node});
    templates->portInTemplates.templates.push_back({"In", PortTemplate("In", PolarityType::In)});
    templates->portOutTemplates.templates.push_back({"Out", PortTemplate("Out", PolarityType::Out)});
    templates->portAllTemplates.templates.push_back({"Any", PortTemplate("Any", PolarityType::All)});
  }

  Ref<Engine::GameObject> PortTemplate(const std::string& id, PolarityType polarity) {
    auto object = Engine::GameObject::Create(id + " Template", holder);
    Engine::RectTransform::Ensure(*object)->SetSizeDelta({20, 20});
    auto port = object->AddComponent<Port>();
    port->SetID(id);
    port->SetPolarity(polarity);
    return object;
  }

  // A "Gate" node with an "In" port on the left, "Out" on the right and "Any" at the bottom.
  GateParts AddGate(const std::string& name, Vector2 centre) {
    NodeParts parts = AddNode(name, centre);
    parts.node->SetID("Gate");
    parts.in->SetID("In");
    parts.out->SetID("Out");
    Port* any = AddPort(parts.node->Owner(), "Any", PolarityType::All, 0, -90);
    any->SetID("Any");
    return {parts.node, parts.in, parts.out, any};
  }
};

// SIDs and instance ids replaced by their order of first appearance, so two writes of equal
// graphs compare equal.
inline std::string NormaliseIds(const std::string& text) {
  static const std::regex id(
      R"([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}|InstanceID":[0-9]+)");
  std::map<std::string, int> seen;
  std::string out;
  auto last = text.cbegin();
  for (auto it = std::sregex_iterator(text.begin(), text.end(), id); it != std::sregex_iterator(); ++it) {
    out.append(last, text.cbegin() + it->position());
    auto [entry, added] = seen.try_emplace(it->str(), static_cast<int>(seen.size()));
    out += "#" + std::to_string(entry->second);
    last = text.cbegin() + it->position() + it->length();
  }
  out.append(last, text.cend());
  return out;
}

}  // namespace GraphTest
