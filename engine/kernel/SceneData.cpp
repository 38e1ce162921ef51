#include "engine/kernel/SceneData.h"

#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <fstream>
#include <sstream>
#include <unordered_map>

namespace Engine {

namespace {

using nlohmann::json;

class IdTable final : public ObjectResolver {
 public:
  Ref<GameObject> Find(const std::string& id) const override {
    auto it = _ids.find(id);
    return it == _ids.end() ? nullptr : it->second;
  }
  bool Add(const std::string& id, Ref<GameObject> object) { return _ids.emplace(id, std::move(object)).second; }

 private:
  std::unordered_map<std::string, Ref<GameObject>> _ids;
};

struct PendingFields {
  Ref<Component> component;
  const ComponentType* type;
  const json* fields;
  std::string objectPath;
};

class Builder {
 public:
  Builder(const ComponentRegistry& registry) : _registry(registry) {}

  Ref<GameObject> BuildObject(const json& j, const Ref<GameObject>& parent, const std::string& parentPath) {
    if (!j.is_object()) throw Located(parentPath, "an object entry is not a JSON object");
    std::string name = j.value("name", std::string("GameObject"));
    if (j.contains("name") && !j["name"].is_string()) throw Located(parentPath, "\"name\" is not a string");
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    auto object = GameObject::CreateDetached(name);
    if (parent) object->SetParent(parent, false);
    else _roots.push_back(object);
    try {
      ReadObjectFields(j, *object);
    } catch (const SceneDataError& e) {
      throw Located(path, e.what());
    }
    if (j.contains("id")) {
      if (!j["id"].is_string()) throw Located(path, "\"id\" is not a string");
      if (!_ids.Add(j["id"].get<std::string>(), object))
        throw Located(path, "the id '" + j["id"].get<std::string>() + "' is used twice");
    }
    if (j.contains("components")) {
      if (!j["components"].is_array()) throw Located(path, "\"components\" is not a list");
      for (auto& cj : j["components"]) BuildComponent(cj, *object, path);
    }
    if (j.contains("children")) {
      if (!j["children"].is_array()) throw Located(path, "\"children\" is not a list");
      for (auto& child : j["children"]) BuildObject(child, object, path);
    }
    return object;
  }

  // A refused file's objects are torn down, or their component cycles would leak.
  void DiscardAll() {
    for (auto& root : _roots) GameObject::DestroyImmediate(root);
    _roots.clear();
  }

  void ResolveFields() {
    for (auto& p : _pending) {
      for (auto& [key, value] : p.fields->items()) {
        const FieldInfo* field = p.type->FindField(key);
        if (!field) throw Located(p.objectPath, "component " + p.type->Name + " has no field '" + key + "'");
        try {
          field->Read(*p.component, value, _ids);
        } catch (const SceneDataError& e) {
          throw Located(p.objectPath, p.type->Name + "." + key + ": " + e.what());
        } catch (const json::exception& e) {
          throw Located(p.objectPath, p.type->Name + "." + key + ": " + e.what());
        }
      }
    }
  }

 private:
  static SceneDataError Located(const std::string& path, const std::string& what) {
    return SceneDataError("object '" + path + "': " + what);
  }

  static void ReadObjectFields(const json& j, GameObject& o) {
    static const IdTable none;
    if (j.contains("active")) {
      bool active = true;
      FieldCodec<bool>::Read(j["active"], active, none);
      o.SetActive(active);
    }
    if (j.contains("tag")) {
      std::string tag;
      FieldCodec<std::string>::Read(j["tag"], tag, none);
      o.SetTag(tag);
    }
    if (j.contains("layer")) {
      int layer = 0;
      FieldCodec<int>::Read(j["layer"], layer, none);
      if (layer < 0 || layer > 31) throw SceneDataError("\"layer\" must be 0 to 31");
      o.SetLayer(layer);
    }
    Transform& t = o.LocalTransform();
    if (j.contains("position")) FieldCodec<Vector3>::Read(j["position"], t.LocalPosition, none);
    if (j.contains("rotation")) {
      Vector3 euler;
      FieldCodec<Vector3>::Read(j["rotation"], euler, none);
      t.LocalRotation = Quaternion::Euler(euler);
    }
    if (j.contains("scale")) FieldCodec<Vector3>::Read(j["scale"], t.LocalScale, none);
  }

  void BuildComponent(const json& cj, GameObject& object, const std::string& path) {
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
      throw Located(path, "a component entry needs a \"type\" string");
    std::string typeName = cj["type"].get<std::string>();
    const ComponentType* type = _registry.Find(typeName);
    if (!type) throw Located(path, "unknown component type '" + typeName + "'");
    auto component = type->Create();
    if (cj.contains("enabled")) {
      if (!cj["enabled"].is_boolean()) throw Located(path, typeName + ": \"enabled\" is not true or false");
      component->SetEnabled(cj["enabled"].get<bool>());
    }
    object.AttachComponent(component);
    if (cj.contains("fields")) {
      if (!cj["fields"].is_object()) throw Located(path, typeName + ": \"fields\" is not an object");
      _pending.push_back({component, type, &cj["fields"], path});
    }
  }

  const ComponentRegistry& _registry;
  std::vector<Ref<GameObject>> _roots;
  IdTable _ids;
  std::vector<PendingFields> _pending;
};

void CloneInto(const GameObject& from, const Ref<GameObject>& to, CloneMap& map,
               std::vector<std::pair<const Component*, Ref<Component>>>& components) {
  map.Objects[&from] = to;
  to->SetTag(from.Tag());
  to->SetLayer(from.Layer());
  to->SetActive(from.ActiveSelf());
  to->LocalTransform() = from.LocalTransform();
  for (auto& c : from.Components()) {
    if (c->IsDestroyed()) continue;
    const ComponentType* type = ComponentRegistry::Global().Find(typeid(*c));
    if (!type) throw SceneDataError("component type " + std::string(c->TypeName()) + " is not registered");
    auto copy = type->Create();
    copy->SetEnabled(c->Enabled());
    to->AttachComponent(copy);
    map.Components[c.get()] = copy;
    components.emplace_back(c.get(), copy);
  }
  for (auto& child : from.Children()) {
    auto childCopy = GameObject::CreateDetached(child->Name());
    childCopy->SetParent(to, false);
    CloneInto(*child, childCopy, map, components);
  }
}

}  // namespace

bool IsPlainAssetName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return name.find("..") == std::string_view::npos;
}

std::vector<Ref<GameObject>> SceneData::Build(const json& document, const std::string& fileName,
                                              const ComponentRegistry& registry) {
  if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
    throw SceneDataError(fileName + ": the file needs an \"objects\" list");
  Builder builder(registry);
  try {
    std::vector<Ref<GameObject>> roots;
    for (auto& j : document["objects"]) roots.push_back(builder.BuildObject(j, nullptr, ""));
    builder.ResolveFields();
    return roots;
  } catch (const SceneDataError& e) {
    builder.DiscardAll();
    throw SceneDataError(fileName + ": " + e.what());
  }
}

Ref<GameObject> SceneData::BuildTemplate(const json& document, const std::string& fileName) {
  auto roots = Build(document, fileName);
  if (roots.size() != 1) {
    for (auto& root : roots) GameObject::DestroyImmediate(root);
    throw SceneDataError(fileName + ": a template has exactly one root object");
  }
  return roots.front();
}

json SceneData::ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SceneDataError(path.string() + ": cannot be read");
  std::stringstream buffer;
  buffer << in.rdbuf();
  try {
    return json::parse(buffer.str());
  } catch (const json::parse_error& e) {
    throw SceneDataError(path.string() + ": not valid JSON: " + e.what());
  }
}

SceneHandle LoadSceneFromData(const std::string& name, const json& document, LoadSceneMode mode,
                              const std::string& fileName) {
  std::vector<Ref<GameObject>> roots;
  try {
    roots = SceneData::Build(document, fileName);
  } catch (const SceneDataError& e) {
    Log::Error("Scene '{}' refused: {}", name, e.what());
    return {};
  }
  SceneManager& scenes = Runtime::Current().Scenes();
  return scenes.LoadScene(name, mode, [&](Scene& scene) {
    scenes.AddRoots(scene, roots);
    return true;
  });
}

SceneHandle LoadSceneFromAssets(const std::string& name, LoadSceneMode mode) {
  if (!IsPlainAssetName(name)) {
    Log::Error("Scene name '{}' is not a plain name", name);
    return {};
  }
  auto path = Runtime::Current().App().AssetsPath() / "scenes" / (name + ".json");
  json document;
  try {
    document = SceneData::ReadFile(path);
  } catch (const SceneDataError& e) {
    Log::Error("Scene '{}' refused: {}", name, e.what());
    return {};
  }
  return LoadSceneFromData(name, document, mode, path.string());
}

Ref<GameObject> LoadTemplate(const std::string& name) {
  if (!IsPlainAssetName(name)) {
    Log::Error("Template name '{}' is not a plain name", name);
    return nullptr;
  }
  auto path = Runtime::Current().App().AssetsPath() / "templates" / (name + ".json");
  try {
    Ref<GameObject> root = SceneData::BuildTemplate(SceneData::ReadFile(path), path.string());
    // The handle tears the template down when the last copy of it is dropped.
    return Ref<GameObject>(root.get(), [root](GameObject*) mutable { GameObject::DestroyImmediate(root); });
  } catch (const SceneDataError& e) {
    Log::Error("Template '{}' refused: {}", name, e.what());
    return nullptr;
  }
}

Ref<GameObject> Instantiate(const Ref<GameObject>& original, const Ref<GameObject>& parent) {
  if (!Alive(original)) {
    Log::Error("Instantiate: the original is missing or destroyed");
    return nullptr;
  }
  auto root = GameObject::CreateDetached(original->Name() + "(Clone)");
  CloneMap map;
  std::vector<std::pair<const Component*, Ref<Component>>> components;
  try {
    CloneInto(*original, root, map, components);
  } catch (const SceneDataError& e) {
    Log::Error("Instantiate '{}': {}", original->Name(), e.what());
    GameObject::DestroyImmediate(root);
    return nullptr;
  }
  for (auto& [from, to] : components) {
    const ComponentType* type = ComponentRegistry::Global().Find(typeid(*from));
    for (auto& field : type->Fields) field.Copy(*from, *to, map);
  }
  if (parent) {
    root->SetParent(parent, false);
  } else {
    SceneManager& scenes = Runtime::Current().Scenes();
    Scene* scene = scenes.ActiveScene().Get();
    scenes.AddRoots(scene ? *scene : scenes.KeepAliveScene(), {root});
  }
  return root;
}

}  // namespace Engine
