#pragma once
// Scene data: scenes and templates are JSON files under assets/ ("scenes/<name>.json",
// "templates/<name>.json") that name objects, their children and their components with field
// values. Inside a file, {"ref": "id"} names another object of the file (or a component of it,
// by the field's type) and {"asset": "key"} an asset. A file with an unknown component, a
// member of the wrong type, a number out of range or a broken reference is refused whole, with
// an error naming the file, the object and the element ("objects[0].components[1].type:
// expected a string"; inside fields from the component's type: "Game.Door.speed: ...").
//
//   {"objects": [{"id": "menu", "name": "Menu", "active": true, "tag": "Untagged", "layer": 5,
//                 "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//                 "components": [{"type": "Game.Door", "enabled": true, "fields": {"speed": 2}}],
//                 "children": [...]}]}
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Scene.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

class SceneData {
 public:
  // Builds the file's root objects outside every scene (no callbacks run); the caller adds them
  // to a scene or tears them down with DestroyImmediate. Throws SceneDataError naming the file
  // and the object (and then has torn down what it built).
  static std::vector<Ref<GameObject>> Build(const nlohmann::json& document, const std::string& fileName,
                                            const ComponentRegistry& registry = ComponentRegistry::Global());
  // A template's one root, built outside every scene; throws SceneDataError naming the file
  // (having torn down what it built) when the file is refused or has another number of roots.
  static Ref<GameObject> BuildTemplate(const nlohmann::json& document, const std::string& fileName);
  // Reads and parses a file; throws SceneDataError naming it.
  static nlohmann::json ReadFile(const std::filesystem::path& path);
};

// A plain file name for a scene or template key: no separators, no "..", not empty.
bool IsPlainAssetName(std::string_view name);

// Loads "scenes/<name>.json" from the assets folder. Refused files log the error and leave
// every loaded scene as it was.
SceneHandle LoadSceneFromAssets(const std::string& name, LoadSceneMode mode);
// The same from a document already read (content bundles use it).
SceneHandle LoadSceneFromData(const std::string& name, const nlohmann::json& document, LoadSceneMode mode,
                              const std::string& fileName);

// A template's root, built from "templates/<name>.json", outside every scene; nullptr (logged)
// when missing or refused. The template is torn down when the last returned handle is dropped.
Ref<GameObject> LoadTemplate(const std::string& name);

// Clones original (a template or any object): the clone's root is named original's name +
// "(Clone)", references inside the clone point into it, and it goes under parent or into the
// active scene, where an active clone wakes and enables inside the call.
Ref<GameObject> Instantiate(const Ref<GameObject>& original, const Ref<GameObject>& parent = nullptr);

}  // namespace Engine
