#pragma once
// The object pools of the game, one per template name: every template the asset loader loads
// becomes a pool, and the pool goes away, with every instance made from it, when the loader
// releases the asset. Instances live under three roots ("PoolRoot", "UI", "Sound").
#include "core/pools/ObjectPool.h"
#include "core/singletons/MonoSingleton.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/reactive/Subject.h"

#include <map>
#include <memory>
#include <string>

namespace Halfday {

enum class RootName { GameObject = 0, UI = 1, Sound = 2 };
enum class PoolType { Stack = 0, LinkedList = 1 };

// What a fader canvas carries: the screen-transition loader. The loading screen implements it.
class IUISceneLoader {
 public:
  virtual ~IUISceneLoader() = default;
  virtual float FadeInDuration() const = 0;
};

class ObjectPoolManager : public MonoSingleton<ObjectPoolManager> {
  HALFDAY_COMPONENT(ObjectPoolManager, "Halfday::ObjectPoolManager")

 public:
  static inline Engine::Subject<std::string> OnPoolCreatedObject{"ObjectPoolManager.OnPoolCreatedObject"};
  static inline Engine::Subject<std::shared_ptr<ObjectPool>> OnPoolRemove{"ObjectPoolManager.OnPoolRemove"};
  // The name of each object Get hands out (a screen shown from its pool).
  static inline Engine::Subject<std::string> OnPoolTakenObject{"ObjectPoolManager.OnPoolTakenObject"};

  bool CollectionChecks = true;
  int MaxPoolSize = 10;

  // None (an error logged unless ignoreError) when there is no pool of that name, or when the
  // pool's template was forgotten by Dispose.
  Engine::Ref<Engine::GameObject> Get(const std::string& objectName, RootName rootName = RootName::UI,
                                      bool ignoreError = false);
  void CreateAssetToPool(const Engine::Ref<Engine::GameObject>& gameObjectToPoolObject, const std::string& objectKey,
                         bool convertToObjectName = true);
  void ReturnToPool(const Engine::Ref<Engine::GameObject>& object);
  void RemoveObjectPool(const std::string& primaryKey);
  // Clears every pool and forgets the templates; the manager stays (unlike the base's Dispose).
  void DisposePools();
  void Clear();
  void DestroyGameObject();
  void ClearRoot();

  // The fader canvases from the built-in resources, not pooled.
  Engine::Task<IUISceneLoader*> GetResourceFaderCanvas();
  Engine::Task<IUISceneLoader*> GetResourceFaderVideoCanvas();

  // For tests and tools.
  bool HasPool(const std::string& name) const { return _objectPoolCollection.contains(name); }
  bool HasTemplate(const std::string& name) const { return _gameObjectCollection.contains(name); }
  std::size_t KeyCount() const { return _primaryKeyToObjectKey.size(); }
  const Engine::Ref<Engine::GameObject>& Root(RootName root) const;

 protected:
  void Init() override;

 private:
  Engine::Ref<Engine::GameObject> CreatePool();
  Engine::Task<IUISceneLoader*> LoadFader(std::string_view name);

  Engine::Ref<Engine::GameObject> _gameobjectRoot, _uiRoot, _soundRoot;
  std::map<std::string, Engine::Ref<Engine::GameObject>> _gameObjectCollection;
  std::map<std::string, std::shared_ptr<ObjectPool>> _objectPoolCollection;
  std::map<std::string, std::string> _primaryKeyToObjectKey;
  std::string _objectKey;
  RootName _root = RootName::UI;
};

}  // namespace Halfday
