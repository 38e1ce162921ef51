#pragma once
// The serialization demonstration: typed ports ("Flow" joins only "Flow", "Parameter" only
// "Parameter"), connections coloured by the type of their first port however they were made,
// and buttons that save the graph or the selection to a file and load it back.
#include "flowchart/graph/PortMatchRule.h"

#include "engine/kernel/ComponentRegistry.h"

#include <filesystem>
#include <optional>
#include <string>

namespace Halfday::Graph {
class Connection;
class DeserializationTemplates;
class GraphManager;
}  // namespace Halfday::Graph

namespace Halfday::GraphDemos::SerializationSample {

// Colours every connection of its graph whose first port is a "Flow" or a "Parameter" port,
// each time a connection is made or rebuilt from a file.
class ConnectionColorManager : public Engine::Component {
  HALFDAY_COMPONENT(ConnectionColorManager, "Halfday.GraphDemos.ConnectionColorManager")

 public:
  static void DescribeFields(Engine::FieldList<ConnectionColorManager>& f);

  Engine::Ref<Graph::GraphManager> graphManager;
  Engine::Color flowConnectionColor{0.35f, 0.75f, 1, 1};
  Engine::Color parameterConnectionColor{1, 0.7f, 0.3f, 1};

  void ColorConnections();
  void ColorConnection(Graph::Connection& connection) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int _created = 0, _deserialized = 0;
};

// Ports match only ports of the same id.
class CustomPortMatchRule : public Graph::PortMatchRule {
  HALFDAY_COMPONENT(CustomPortMatchRule, "Halfday.GraphDemos.CustomPortMatchRule")

 public:
  bool ExecuteRule(const Graph::Port& dragged, const Graph::Port& found) override;
};

// The buttons' operations: SaveGraph, SaveSelected, LoadGraph, all on one file under the data
// folder. The save name must be a plain file name; the folder is made when missing and the
// file replaced atomically. Every failure is logged and leaves the graph and the file as they
// were.
class SerializationManagerSample : public Engine::Component {
  HALFDAY_COMPONENT(SerializationManagerSample, "Halfday.GraphDemos.SerializationManagerSample")

 public:
  static void DescribeFields(Engine::FieldList<SerializationManagerSample>& f);
  static constexpr const char* SavesFolder = "Plexum 4/Scenes/Serialization Sample/Saves";

  Engine::Ref<Graph::GraphManager> graphManager;
  Engine::Ref<Graph::DeserializationTemplates> deserializationTemplates;
  std::string saveFileName = "SavedFile";

  // <data>/<SavesFolder>/<name>.txt; none (logged) when name is not a plain file name.
  static std::optional<std::filesystem::path> GetPath(const std::string& name);

  bool SaveGraph();
  bool SaveSelected();
  bool LoadGraph();

 private:
  bool Save(const std::string& text);
  void SaveGraphOperation() { SaveGraph(); }
  void SaveSelectedOperation() { SaveSelected(); }
  void LoadGraphOperation() { LoadGraph(); }
};

}  // namespace Halfday::GraphDemos::SerializationSample
