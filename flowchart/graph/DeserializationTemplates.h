#pragma once
// The objects graph elements are rebuilt from, chosen by the element's id: node templates and
// one set of port templates per polarity. Node templates carry no ports of their own, so a
// rebuilt node has exactly the ports of its record. Generated copies are kept below an inactive
// child, so they never join the graph lists.
//
// Scene data: "nodeTemplates", "portInTemplates", "portOutTemplates", "portAllTemplates" as
// [["Flow", {"ref": "FlowNode"}], ...], each set's default as "<set>Default" {"ref": ...},
// "graphManager", "generateTemplate".
#include "flowchart/graph/GraphEnums.h"

#include "engine/kernel/ComponentRegistry.h"

#include <string>
#include <string_view>
#include <vector>

namespace Halfday::Graph {

class GraphManager;

struct TemplateItem {
  std::string key;
  Engine::Ref<Engine::GameObject> templateObject;
};

struct Templates {
  std::vector<TemplateItem> templates;
  Engine::Ref<Engine::GameObject> defaultTemplate;  // may be none

  // The first item's template with exactly this key, else the default.
  Engine::GameObject* Find(std::string_view key) const;
  // The same without the default.
  Engine::GameObject* FindInTemplatesOnly(std::string_view key) const;
};

class DeserializationTemplates : public Engine::Component {
  HALFDAY_COMPONENT(DeserializationTemplates, "Halfday.Graph.DeserializationTemplates")

 public:
  static void DescribeFields(Engine::FieldList<DeserializationTemplates>& f);

  Templates nodeTemplates, portInTemplates, portOutTemplates, portAllTemplates;
  Engine::Ref<GraphManager> graphManager;
  // A one-shot request: the next frame clears it and generates from graphManager.
  bool generateTemplate = false;

  Templates& PortTemplates(PolarityType polarity);
  const Templates& PortTemplates(PolarityType polarity) const;

  // A node template per id among the graph's nodes and a port template per id and polarity
  // among their ports; ids already held are left alone.
  void GenerateTemplatesFromGraphManager(GraphManager& graph);
  // A copy of the object at the origin without rotation, added under key; none when the set
  // already holds the key.
  Engine::GameObject* InstantiateAndAddTemplate(Templates& set, const std::string& key, const Engine::GameObject& object);

 protected:
  void Update() override;

 private:
  Engine::Ref<Engine::GameObject> Holder();
  Engine::Ref<Engine::GameObject> _holder;
};

}  // namespace Halfday::Graph
