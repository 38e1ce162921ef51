/*
 * Colours connections by port id, restricts which ports may join, and moves a graph to and from a
 * text file. The colour manager reacts to connection events by going over its whole graph again.
 * Both save operations produce JSON text and share Save, while LoadGraph reads the same path back,
 * so GetPath alone decides where the file lies.
 */
#include "debug/graphdemos/SerializationSample.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/DeserializationTemplates.h"
#include "flowchart/graph/GraphJson.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/GraphSerializer.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"
#include "flowchart/graph/SerializationEvents.h"

#include "engine/files/AtomicFile.h"
#include "engine/files/FileSystem.h"
#include "engine/kernel/Application.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"

namespace Halfday::GraphDemos::SerializationSample {

using namespace Halfday::Graph;

void ConnectionColorManager::DescribeFields(Engine::FieldList<ConnectionColorManager>& f) {
  f.Add("graphManager", &ConnectionColorManager::graphManager);
  f.Add("flowConnectionColor", &ConnectionColorManager::flowConnectionColor);
  f.Add("parameterConnectionColor", &ConnectionColorManager::parameterConnectionColor);
}

// Live creation and rebuilding from a file are announced by separate events, so both are listened
// to. The last call covers connections that existed before this component was enabled.
void ConnectionColorManager::OnEnable() {
  _created = PLXSystemManager::PLXEvents().StartListening(PLXEventType::OnConnectionCreated,
                                                          [this](IElement*) { ColorConnections(); });
  _deserialized = SerializationEvents::OnConnectionDeserialize().Add([this](Connection&) { ColorConnections(); });
  ColorConnections();
}

// The handlers capture this, so both must be removed here, by the ids kept in OnEnable, or they
// could run on a component that is gone.
void ConnectionColorManager::OnDisable() {
  PLXSystemManager::PLXEvents().StopListening(PLXEventType::OnConnectionCreated, _created);
  SerializationEvents::OnConnectionDeserialize().Remove(_deserialized);
}

void ConnectionColorManager::ColorConnections() {
  if (!graphManager) return;
  for (auto& connection : graphManager->localConnections) ColorConnection(*connection);
  // One redraw request after the loop serves all the recoloured lines.
  graphManager->RequestLineRedraw();
}

void ConnectionColorManager::ColorConnection(Connection& connection) const {
  if (!connection.port0) return;
  const std::string& id = connection.port0->ID();
  // Connections with any other first port keep the colour they have.
  if (id != "Flow" && id != "Parameter") return;
  Engine::Color color = id == "Flow" ? flowConnectionColor : parameterConnectionColor;
  // The default is changed along with the line's present colour, so the two agree.
  connection.defaultColor = color;
  connection.line.color = color;
}

// The comparison is exact and case-sensitive: "Flow" does not match "flow". It holds for any id,
// not just the two that get colours.
bool CustomPortMatchRule::ExecuteRule(const Port& dragged, const Port& found) { return dragged.ID() == found.ID(); }

void SerializationManagerSample::DescribeFields(Engine::FieldList<SerializationManagerSample>& f) {
  f.Add("graphManager", &SerializationManagerSample::graphManager);
  f.Add("deserializationTemplates", &SerializationManagerSample::deserializationTemplates);
  f.Add("saveFileName", &SerializationManagerSample::saveFileName);
  f.AddOperation("SaveGraph", &SerializationManagerSample::SaveGraphOperation);
  f.AddOperation("SaveSelected", &SerializationManagerSample::SaveSelectedOperation);
  f.AddOperation("LoadGraph", &SerializationManagerSample::LoadGraphOperation);
}

std::optional<std::filesystem::path> SerializationManagerSample::GetPath(const std::string& name) {
  // A leading dot is refused even in an otherwise plain name, so ".graph" fails while "SavedFile"
  // gives SavedFile.txt.
  if (!Engine::IsPlainAssetName(name) || name.front() == '.') {
    Engine::Log::Error("Serialization sample: \"{}\" is not a plain file name", name);
    return std::nullopt;
  }
  return Engine::Runtime::Current().App().DataPath() / SavesFolder / (name + ".txt");
}

bool SerializationManagerSample::Save(const std::string& text) {
  auto path = GetPath(saveFileName);
  if (!path) return false;
  std::string error;
  // The folder has to exist before the file is written. If making it fails, the replacement is not
  // tried, and error describes the step that failed.
  if (!Engine::Files::CreateDirectories(path->parent_path(), &error) ||
      !Engine::Files::ReplaceFile(*path, text + "\n", &error)) {
    Engine::Log::Error("Serialization sample: {}", error);
    return false;
  }
  return true;
}

bool SerializationManagerSample::SaveGraph() {
  if (!graphManager) return false;
  return Save(GraphSerializer::ToJSON(*graphManager));
}

// Needs no graphManager, since the selection is held by PLXSystemManager. It writes to the same
// file as SaveGraph, so each save replaces the other's result.
bool SerializationManagerSample::SaveSelected() { return Save(GraphSerializer::ToJSON(PLXSystemManager::SelectedElements())); }

bool SerializationManagerSample::LoadGraph() {
  auto path = GetPath(saveFileName);
  if (!path || !graphManager) return false;
  std::int64_t size = Engine::Files::SizeOf(*path);
  // Tested before reading, so an oversized file is not pulled into memory; a file of exactly the
  // limit passes. The shift by 20 in the message turns bytes into MiB: 1048576 becomes 1.
  if (size > static_cast<std::int64_t>(GraphJson::MaxTextBytes)) {
    Engine::Log::Error("Serialization sample: {}: {} bytes, more than the {} MiB a graph text may hold",
                       path->string(), size, GraphJson::MaxTextBytes >> 20);
    return false;
  }
  std::string text, error;
  if (!Engine::Files::ReadText(*path, text, &error)) {
    Engine::Log::Error("Serialization sample: {}", error);
    return false;
  }
  return GraphSerializer::FromJSONInstantiate(*graphManager, text, graphManager->Owner(),
                                              deserializationTemplates.get(), path->filename().string());
}

}  // namespace Halfday::GraphDemos::SerializationSample
