#pragma once
// Scenes: loaded additively or in single mode, root objects, root activation, the active scene,
// scene handles that become invalid on unload, and the keep-alive scene whose objects survive
// every load. Searches cover active objects: the keep-alive scene first, then the loaded scenes
// in load order; roots in order, depth-first, components in order.
#include "engine/kernel/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class SceneManager;

class Scene {
 public:
  Scene(std::string name, std::uint64_t handle, bool keepAlive)
      : _name(std::move(name)), _handle(handle), _keepAlive(keepAlive) {}

  const std::string& Name() const { return _name; }
  std::uint64_t Handle() const { return _handle; }
  bool IsKeepAlive() const { return _keepAlive; }
  const std::vector<Ref<GameObject>>& RootObjects() const { return _roots; }
  // Sets each root on or off, in root order.
  void SetRootsActive(bool active);

 private:
  friend class GameObject;
  friend class SceneManager;
  std::string _name;
  std::uint64_t _handle;
  bool _keepAlive;
  std::vector<Ref<GameObject>> _roots;
};

// A handle to a loaded scene; invalid once the scene is unloaded.
class SceneHandle {
 public:
  SceneHandle() = default;
  explicit SceneHandle(std::uint64_t id) : _id(id) {}
  bool IsValid() const;
  Scene* Get() const;
  std::string Name() const;
  std::uint64_t Id() const { return _id; }
  friend bool operator==(const SceneHandle&, const SceneHandle&) = default;

 private:
  std::uint64_t _id = 0;
};

enum class LoadSceneMode { Single, Additive };

class SceneManager {
 public:
  SceneManager();
  ~SceneManager();

  // An empty loaded scene at the end of the load order.
  SceneHandle CreateScene(std::string name);
  // Single mode first unloads every scene but the keep-alive one (all their objects are
  // disabled, then destroyed); the new scene then becomes the active scene.
  // build fills the new scene; it returns false (after logging why) to refuse the load.
  SceneHandle LoadScene(std::string name, LoadSceneMode mode,
                        const std::function<bool(Scene&)>& build);
  void UnloadScene(SceneHandle handle);

  SceneHandle ActiveScene() const { return SceneHandle(_active); }
  bool SetActiveScene(SceneHandle handle);
  Scene& KeepAliveScene() { return *_keepAlive; }
  // The keep-alive scene is not listed.
  std::vector<SceneHandle> LoadedScenes() const;
  SceneHandle FindScene(std::string_view name) const;
  Scene* Resolve(std::uint64_t id) const;

  // Puts objects built outside every scene into scene as roots, then activates them in order
  // (so every root exists before the first wakes).
  void AddRoots(Scene& scene, const std::vector<Ref<GameObject>>& roots);

  // Moves a root object to the keep-alive scene; a child logs a warning and stays.
  void KeepAlive(const Ref<GameObject>& object);

  // Visits active objects in search order; stop by returning false.
  void ForEachActiveObject(const std::function<bool(GameObject&)>& visit) const;
  template <typename T>
  Ref<T> FindFirst() const {
    Ref<T> found;
    ForEachActiveObject([&](GameObject& o) {
      found = o.GetComponent<T>();
      return !found;
    });
    return found;
  }
  template <typename T>
  int CountAll() const {
    int count = 0;
    ForEachActiveObject([&](GameObject& o) {
      count += static_cast<int>(o.GetComponents<T>().size());
      return true;
    });
    return count;
  }

  // Teardown: every object of every scene, the keep-alive scene last.
  void DestroyEverything();

 private:
  void DestroyScene(Scene& scene);
  std::unique_ptr<Scene> _keepAlive;
  std::vector<std::unique_ptr<Scene>> _scenes;
  std::uint64_t _active = 0;
  std::uint64_t _nextHandle = 1;
};

}  // namespace Engine
