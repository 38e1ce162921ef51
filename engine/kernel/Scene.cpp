/*
 * Owns the loaded scenes and moves game objects into, between and out of them. Scenes are known
 * outside by numeric ids that count up and are not reused, so a handle looks its scene up on each
 * use and finds nothing after an unload. Loading creates a scene, lets a callback fill it and
 * unloads it again if that fails. A scene's root list is copied before its objects are switched or
 * destroyed, because their callbacks may change it meanwhile.
 */
#include "engine/kernel/Scene.h"

#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <algorithm>

namespace Engine {

void Scene::SetRootsActive(bool active) {
  // Works on a copy, since switching a root may alter _roots; the scene check then skips a root
  // that an earlier one moved elsewhere.
  auto roots = _roots;
  for (auto& root : roots)
    if (root->GetScene() == this) root->SetActive(active);
}

bool SceneHandle::IsValid() const { return Get() != nullptr; }

Scene* SceneHandle::Get() const {
  if (_id == 0 || !Runtime::HasCurrent()) return nullptr;
  return Runtime::Current().Scenes().Resolve(_id);
}

std::string SceneHandle::Name() const {
  Scene* s = Get();
  return s ? s->Name() : std::string();
}

// Takes id 1, leaving 0 to mean no scene. Assigned in the body because _nextHandle is declared
// after _keepAlive and would not be initialised yet in an initialiser list.
SceneManager::SceneManager() { _keepAlive = std::make_unique<Scene>("DontDestroyOnLoad", _nextHandle++, true); }

SceneManager::~SceneManager() = default;

Scene* SceneManager::Resolve(std::uint64_t id) const {
  if (id == 0) return nullptr;
  if (_keepAlive->_handle == id) return _keepAlive.get();
  for (auto& s : _scenes)
    if (s->_handle == id) return s.get();
  return nullptr;
}

SceneHandle SceneManager::CreateScene(std::string name) {
  _scenes.push_back(std::make_unique<Scene>(std::move(name), _nextHandle++, false));
  std::uint64_t id = _scenes.back()->_handle;
  if (_active == 0) _active = id;
  return SceneHandle(id);
}

SceneHandle SceneManager::LoadScene(std::string name, LoadSceneMode mode, const std::function<bool(Scene&)>& build) {
  if (mode == LoadSceneMode::Single) {
    // Every object of every unloading scene is disabled before any of them is destroyed.
    auto unloading = std::move(_scenes);
    // The old scenes have left _scenes by now, so handles to them no longer resolve while their
    // objects are disabled and destroyed.
    _scenes.clear();
    _active = 0;
    for (auto& s : unloading)
      for (auto& root : std::vector(s->_roots))
        if (root->ActiveInHierarchy()) root->PropagateActivation(false);
    for (auto& s : unloading) DestroyScene(*s);
  }
  SceneHandle handle = CreateScene(std::move(name));
  Scene& scene = *handle.Get();
  if (mode == LoadSceneMode::Single) _active = handle.Id();
  bool built = false;
  try {
    built = build(scene);
  } catch (const std::exception& e) {
    Log::Error("Loading scene '{}' failed: {}", scene.Name(), e.what());
  }
  if (!built) {
    // Removes the new scene with whatever build put in it. In Single mode the former scenes are
    // already gone and do not come back.
    UnloadScene(handle);
    return {};
  }
  return handle;
}

void SceneManager::UnloadScene(SceneHandle handle) {
  Scene* scene = handle.Get();
  if (!scene || scene->_keepAlive) {
    if (scene) Log::Error("The keep-alive scene cannot be unloaded");
    return;
  }
  for (auto& root : std::vector(scene->_roots))
    if (root->ActiveInHierarchy()) root->PropagateActivation(false);
  DestroyScene(*scene);
  auto it = std::find_if(_scenes.begin(), _scenes.end(), [scene](auto& s) { return s.get() == scene; });
  std::unique_ptr<Scene> owned = std::move(*it);
  _scenes.erase(it);
  // The earliest remaining scene takes over: with ids 2, 3, 4 and 3 active, unloading 3 makes 2
  // active.
  if (_active == owned->_handle) _active = _scenes.empty() ? 0 : _scenes.front()->_handle;
}

void SceneManager::DestroyScene(Scene& scene) {
  // Loop: a destroy callback may create objects in the scene it is leaving.
  while (!scene._roots.empty()) {
    auto roots = scene._roots;
    for (auto& root : roots) GameObject::DestroyImmediate(root);
  }
}

bool SceneManager::SetActiveScene(SceneHandle handle) {
  Scene* scene = handle.Get();
  if (!scene || scene->_keepAlive) return false;
  _active = handle.Id();
  return true;
}

std::vector<SceneHandle> SceneManager::LoadedScenes() const {
  std::vector<SceneHandle> out;
  for (auto& s : _scenes) out.emplace_back(s->_handle);
  return out;
}

SceneHandle SceneManager::FindScene(std::string_view name) const {
  for (auto& s : _scenes)
    if (s->_name == name) return SceneHandle(s->_handle);
  return {};
}

void SceneManager::AddRoots(Scene& scene, const std::vector<Ref<GameObject>>& roots) {
  for (auto& root : roots) {
    scene._roots.push_back(root);
    root->SetSceneRecursive(&scene);
  }
  // An earlier root's callbacks may have moved or deactivated a later one, so both are checked
  // just before each activation.
  for (auto& root : roots)
    if (root->GetScene() == &scene && root->ActiveInHierarchy()) root->PropagateActivation(true);
}

void SceneManager::KeepAlive(const Ref<GameObject>& object) {
  if (!object || object->IsDestroyed()) {
    Log::Error("KeepAlive: the object is missing or destroyed");
    return;
  }
  if (object->_parent) {
    Log::Warning("Only root objects can be kept across scene loads: '{}' is a child", object->Name());
    return;
  }
  if (object->_scene == _keepAlive.get()) return;
  // Must leave the old root list, or unloading that scene would still destroy it. No activation is
  // propagated, so the object stays enabled or disabled as it was.
  if (object->_scene) std::erase(object->_scene->_roots, object);
  _keepAlive->_roots.push_back(object);
  object->SetSceneRecursive(_keepAlive.get());
}

namespace {
// An inactive or destroyed object hides its whole subtree but returns true, so its siblings are
// still visited; false comes only from visit and stops the entire walk.
bool Visit(GameObject& o, const std::function<bool(GameObject&)>& visit) {
  if (!o.ActiveSelf() || o.IsDestroyed()) return true;
  if (!visit(o)) return false;
  for (auto& child : o.Children())
    if (!Visit(*child, visit)) return false;
  return true;
}
}  // namespace

void SceneManager::ForEachActiveObject(const std::function<bool(GameObject&)>& visit) const {
  for (auto& root : _keepAlive->_roots)
    if (!Visit(*root, visit)) return;
  for (auto& s : _scenes)
    for (auto& root : s->_roots)
      if (!Visit(*root, visit)) return;
}

void SceneManager::DestroyEverything() {
  // Repeats until a check finds no roots anywhere, since callbacks may create objects in a scene
  // already emptied.
  for (;;) {
    bool any = !_keepAlive->_roots.empty();
    for (auto& s : _scenes) any = any || !s->_roots.empty();
    if (!any) break;
    std::vector<Scene*> all;
    for (auto& s : _scenes) all.push_back(s.get());
    all.push_back(_keepAlive.get());
    for (Scene* s : all)
      for (auto& root : std::vector(s->_roots))
        if (root->ActiveInHierarchy()) root->PropagateActivation(false);
    for (auto& s : _scenes) DestroyScene(*s);
    DestroyScene(*_keepAlive);
  }
  _scenes.clear();
  _active = 0;
}

}  // namespace Engine
