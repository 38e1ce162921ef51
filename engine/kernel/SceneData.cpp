/*
 * Turns JSON documents into trees of detached game objects, and copies existing trees. Both jobs
 * run in two passes: first the objects and components are created, then field values are filled
 * in, so a reference can point to an object that comes later. A tree enters a scene only after
 * both passes, so no object wakes with half its fields. Errors travel as exceptions that gain the
 * object path and file name on the way up; the functions that load scenes and templates log
 * SceneDataError and return an empty handle or null.
 */
#include "engine/kernel/SceneData.h"

#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/JsonRead.h"

#include <fstream>
#include <sstream>
#include <unordered_map>

namespace Engine {

namespace {

using nlohmann::json;

// Maps the ids of one file to its objects, for the codecs that read reference fields. A repeated
// id leaves the first entry in place and makes Add return false.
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

// Field values of one component, set aside until all ids are known. type and fields are borrowed
// pointers, so the registry and the document must outlive the Builder's use of them.
struct PendingFields {
  Ref<Component> component;
  const ComponentType* type;
  const json* fields;
  std::string objectPath;
};

class Builder {
 public:
  Builder(const ComponentRegistry& registry) : _registry(registry) {}

  // Creates one object and, depth-first, its whole subtree. The name is read first because it
  // completes the path; until then errors name the parent. With parentPath "Menu" and name "Door",
  // later errors name "Menu/Door".
  Ref<GameObject> BuildObject(const Json::Cursor& j, const Ref<GameObject>& parent, const std::string& parentPath) {
    std::string name;
    try {
      j.ExpectObject();
      name = j.String("name", "GameObject");
    } catch (const Json::ReadError& e) {
      throw Located(parentPath, e.what());
    }
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    auto object = GameObject::CreateDetached(name);
    // Linked before anything else is read, so an error later on leaves the object reachable from
    // _roots for DiscardAll.
    if (parent) object->SetParent(parent, false);
    else _roots.push_back(object);
    std::optional<Json::Cursor> components, children;
    try {
      ReadObjectFields(j, *object);
      if (auto id = j.Find("id")) {
        if (!_ids.Add(id->StringRef(), object))
          throw SceneDataError("the id '" + id->StringRef() + "' is used twice");
      }
      if ((components = j.Find("components"))) components->ExpectArray();
      if ((children = j.Find("children"))) children->ExpectArray();
    } catch (const Json::ReadError& e) {
      throw Located(path, e.what());
    }
    // Outside the try blocks above, so an error from deeper down keeps the path it was given
    // there.
    if (components)
      for (auto cj : components->Elements()) BuildComponent(cj, *object, path);
    if (children)
      for (auto child : children->Elements()) BuildObject(child, object, path);
    return object;
  }

  // A refused file's objects are torn down, or their component cycles would leak.
  void DiscardAll() {
    for (auto& root : _roots) GameObject::DestroyImmediate(root);
    _roots.clear();
  }

  // Takes components in the order they were built and stops at the first unknown field or bad
  // value.
  void ResolveFields() {
    for (auto& p : _pending) {
      // Paths inside fields start at the component's type: "Game.Door.speed".
      Json::Cursor fields(*p.fields, p.type->Name);
      for (auto [key, value] : fields.Members()) {
        const FieldInfo* field = p.type->FindField(key);
        if (!field)
          throw Located(p.objectPath, "component " + p.type->Name + " has no field '" + std::string(key) + "'");
        try {
          field->Read(*p.component, value, _ids);
        } catch (const Json::ReadError& e) {
          throw Located(p.objectPath, e.what());
        }
      }
    }
  }

 private:
  // An empty path, as for a root whose name could not be read, leaves the message as it is;
  // otherwise "Menu/Door" and "x" give "object 'Menu/Door': x".
  static SceneDataError Located(const std::string& path, const std::string& what) {
    return SceneDataError(path.empty() ? what : "object '" + path + "': " + what);
  }

  // Members left out of the file keep what CreateDetached gave the object. The empty id table only
  // fills the codecs' resolver parameter.
  static void ReadObjectFields(const Json::Cursor& j, GameObject& o) {
    static const IdTable none;
    if (auto active = j.Find("active")) o.SetActive(active->AsBool());
    if (auto tag = j.Find("tag")) o.SetTag(tag->StringRef());
    if (auto layer = j.Find("layer")) {
      int value = layer->AsInt<int>();
      if (value < 0 || value > 31) throw SceneDataError("\"layer\" must be 0 to 31");
      o.SetLayer(value);
    }
    Transform& t = o.LocalTransform();
    if (auto position = j.Find("position")) FieldCodec<Vector3>::Read(*position, t.LocalPosition, none);
    if (auto rotation = j.Find("rotation")) {
      Vector3 euler;
      FieldCodec<Vector3>::Read(*rotation, euler, none);
      t.LocalRotation = Quaternion::Euler(euler);
    }
    if (auto scale = j.Find("scale")) FieldCodec<Vector3>::Read(*scale, t.LocalScale, none);
  }

  // Creates and attaches the component at once but only queues its fields. The enabled flag is set
  // before attaching, so the component joins the object already in its final enabled state.
  void BuildComponent(const Json::Cursor& cj, GameObject& object, const std::string& path) {
    try {
      cj.ExpectObject();
      const std::string& typeName = cj.Member("type").StringRef();
      const ComponentType* type = _registry.Find(typeName);
      if (!type) throw SceneDataError("unknown component type '" + typeName + "'");
      auto component = type->Create();
      if (auto enabled = cj.Find("enabled")) component->SetEnabled(enabled->AsBool());
      object.AttachComponent(component);
      if (auto fields = cj.Find("fields")) _pending.push_back({component, type, &fields->ExpectObject().Value(), path});
    } catch (const Json::ReadError& e) {
      throw Located(path, e.what());
    }
  }

  const ComponentRegistry& _registry;
  std::vector<Ref<GameObject>> _roots;
  IdTable _ids;
  std::vector<PendingFields> _pending;
};

// First pass of Instantiate: copies from's settings and live components onto to, then recurses
// into the children. map pairs each original with its copy so that references can be redirected;
// components lists the component pairs in order for the field pass. The caller has already created
// and named to.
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
    // Attached before recursing, so if a deeper call throws, destroying the root copy takes the
    // partial subtree with it.
    childCopy->SetParent(to, false);
    CloneInto(*child, childCopy, map, components);
  }
}

}  // namespace

// The name is joined into an asset path, so separators and any double dot are refused: "door.v2"
// passes, "a..b" does not. A single "." needs its own test because the search for ".." misses it.
bool IsPlainAssetName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return name.find("..") == std::string_view::npos;
}

std::vector<Ref<GameObject>> SceneData::Build(const json& document, const std::string& fileName,
                                              const ComponentRegistry& registry) {
  // The order matters: on a const document, operator[] requires the key to exist.
  if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
    throw SceneDataError(fileName + ": the file needs an \"objects\" list");
  Json::Cursor root(document);
  Json::Cursor objects = root.Member("objects");
  Builder builder(registry);
  try {
    return Json::Checked([&] {
      std::vector<Ref<GameObject>> roots;
      for (auto j : objects.Elements()) roots.push_back(builder.BuildObject(j, nullptr, ""));
      builder.ResolveFields();
      return roots;
    });
  } catch (const Json::ReadError& e) {
    // No caller has received the roots yet, so they are torn down here before the error leaves.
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
    return Json::Parse(buffer.str(), path.string());
  } catch (const Json::ReadError& e) {
    throw SceneDataError(e.what());
  }
}

SceneHandle LoadSceneFromData(const std::string& name, const json& document, LoadSceneMode mode,
                              const std::string& fileName) {
  std::vector<Ref<GameObject>> roots;
  try {
    // Built before LoadScene is called, because Single mode unloads the old scenes first; a
    // refused file therefore never gets that far.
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
    // root is captured by the returned handle's deleter, which keeps the object alive until that
    // deleter destroys it.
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
  try {
    for (auto& [from, to] : components) {
      // Not null: CloneInto has already thrown for a type missing from this registry.
      const ComponentType* type = ComponentRegistry::Global().Find(typeid(*from));
      for (auto& field : type->Fields) field.Copy(*from, *to, map);
    }
  } catch (...) {
    // The half-made copy holds itself through its components: torn down before the caller hears.
    GameObject::DestroyImmediate(root);
    // Unlike a missing component type, which is logged and gives nullptr, a failing field copy
    // reaches the caller.
    throw;
  }
  if (parent) {
    root->SetParent(parent, false);
  } else {
    SceneManager& scenes = Runtime::Current().Scenes();
    // Without an active scene the keep-alive scene takes the clone, which then survives Single
    // loads.
    Scene* scene = scenes.ActiveScene().Get();
    scenes.AddRoots(scene ? *scene : scenes.KeepAliveScene(), {root});
  }
  return root;
}

}  // namespace Engine
