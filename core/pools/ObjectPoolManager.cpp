/*
 * Keeps three maps in step: template name to template, template name to pool, and asset key to
 * template name. Get finds a pool by template name, while RemoveObjectPool starts from the asset
 * key. A pool's make hook takes no arguments, so Get leaves the wanted name and root in _objectKey
 * and _root for CreatePool to pick up. Disposing drops idle instances and templates but keeps
 * pools and keys, so a later load can restore a template and a later release can still remove the
 * pool.
 */
#include "core/pools/ObjectPoolManager.h"

#include "core/events/SoundEvents.h"
#include "core/keys/CanvasKeys.h"
#include "core/pools/ReturnToPool.h"
#include "core/utils/Depug.h"
#include "engine/content/BuiltinResources.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/SceneData.h"

namespace Halfday {

namespace Log = Engine::Log;
using Engine::GameObject;
using Engine::Ref;

namespace {
// The engine's text form of an object: its name and type.
std::string TextForm(const Ref<GameObject>& o) { return (o ? o->Name() : std::string("null")) + " (GameObject)"; }
}  // namespace

// CreatePool calls this again once the roots are destroyed, so it makes a fresh set of all three.
void ObjectPoolManager::Init() {
  MonoSingleton::Init();
  _gameobjectRoot = GameObject::Create("PoolRoot");
  _uiRoot = GameObject::Create("UI");
  _soundRoot = GameObject::Create("Sound");
  Log::Info("objectpool init");
  auto self = OwnerRef();
  for (auto& root : {_gameobjectRoot, _uiRoot, _soundRoot}) root->SetParent(self, true);
}

const Ref<GameObject>& ObjectPoolManager::Root(RootName root) const {
  switch (root) {
    case RootName::GameObject: return _gameobjectRoot;
    case RootName::UI: return _uiRoot;
    case RootName::Sound: return _soundRoot;
  }
  return _uiRoot;
}

void ObjectPoolManager::CreateAssetToPool(const Ref<GameObject>& templ, const std::string& objectKey, bool) {
  if (!templ) {
    Log::Error("CreateAssetToPool {}: there is no object to pool", objectKey);
    return;
  }
  const std::string& name = templ->Name();
  // The first asset with a given root name owns the pool. If keys a and b both bring a root named
  // Door, b is not recorded: releasing b leaves the pool alone, releasing a removes it.
  if (auto pool = _objectPoolCollection.find(name); pool != _objectPoolCollection.end()) {
    // A pool whose template was forgotten by Dispose takes the template again.
    if (!_gameObjectCollection.contains(name) && _primaryKeyToObjectKey.contains(objectKey))
      _gameObjectCollection[name] = templ;
    return;
  }
  if (_gameObjectCollection.contains(name)) return;
  // Recording the key again would overwrite its old name, and the pool under that name could no
  // longer be removed by key.
  if (_primaryKeyToObjectKey.contains(objectKey)) {
    Log::Error("CreateAssetToPool: the asset key '{}' is recorded already", objectKey);
    return;
  }
  ObjectPool::Hooks hooks;
  hooks.make = [this] { return CreatePool(); };
  hooks.take = [](const Ref<GameObject>& o) {
    Depug::LogColor("OnTakeFormPool " + TextForm(o), LogColors::Red);
    o->SetActive(true);
  };
  hooks.give = [](const Ref<GameObject>& o) {
    Depug::LogColor("OnReturnedToPool " + TextForm(o), LogColors::Red);
    o->SetActive(false);
  };
  hooks.destroy = [](const Ref<GameObject>& o) {
    Depug::LogColor("OnDestroyPoolObject " + TextForm(o), LogColors::Red);
    GameObject::Destroy(o);
  };
  // The third argument is the capacity reserved up front, the fourth the cap on idle instances:
  // with the default MaxPoolSize of 10, room for 10 is reserved, yet up to 10000 idle instances
  // are kept.
  auto pool = std::make_shared<ObjectPool>(std::move(hooks), CollectionChecks, MaxPoolSize, 10000);
  _gameObjectCollection[name] = templ;
  _objectPoolCollection[name] = pool;
  _primaryKeyToObjectKey[objectKey] = name;
  OnPoolCreatedObject.OnNext(name);
  Depug::LogColor("--------------------", LogColors::Grey);
}

Ref<GameObject> ObjectPoolManager::Get(const std::string& objectName, RootName rootName, bool ignoreError) {
  Log::Info("Get {}", objectName);
  std::string found;
  for (auto& [key, name] : _primaryKeyToObjectKey)
    if (name == objectName) {
      found = name;
      break;
    }
  Log::Info("KeyToprimary {}", found);
  auto pool = found.empty() ? _objectPoolCollection.end() : _objectPoolCollection.find(found);
  if (pool == _objectPoolCollection.end()) {
    if (!ignoreError) Log::Error("Error form name {} not find on ObjectPoolCollection", objectName);
    return nullptr;
  }
  // Set before the pool is asked, since the make hook reads them. The root matters only when an
  // instance is made: an idle one taken again is not moved to it.
  _objectKey = objectName;
  _root = rootName;
  Ref<GameObject> taken = pool->second->Get();
  if (taken) OnPoolTakenObject.OnNext(objectName);
  return taken;
}

Ref<GameObject> ObjectPoolManager::CreatePool() {
  // An instance that takes from another pool as it wakes calls Get again inside Instantiate.
  const std::string key = _objectKey;
  const RootName root = _root;
  auto templ = _gameObjectCollection.find(key);
  if (templ == _gameObjectCollection.end() || !Engine::Alive(templ->second)) {
    // Forgotten by Dispose before the release that removes the pool.
    Log::Error("Pool {} has no template to make an instance from", key);
    return nullptr;
  }
  auto templateObject = templ->second;
  auto instance = Engine::Instantiate(templateObject);
  if (!instance) return nullptr;
  instance->SetName(templateObject->Name());
  instance->AddComponent<Halfday::ReturnToPool>()->Setup(instance, _objectPoolCollection[key]);
  if (!Engine::Alive(_gameobjectRoot)) Init();
  switch (root) {
    case RootName::Sound: instance->SetParent(_soundRoot, true); break;
    case RootName::UI: instance->SetParent(_uiRoot, true); break;
    case RootName::GameObject: instance->SetParent(_gameobjectRoot, true); break;
  }
  return instance;
}

void ObjectPoolManager::ReturnToPool(const Ref<GameObject>& object) {
  if (!object) return;
  if (auto r = object->GetComponent<Halfday::ReturnToPool>()) r->Release();
}

void ObjectPoolManager::RemoveObjectPool(const std::string& primaryKey) {
  Log::Info("RemoveObjectPool {}", primaryKey);
  auto key = _primaryKeyToObjectKey.find(primaryKey);
  if (key == _primaryKeyToObjectKey.end()) return;
  std::string name = key->second;
  Log::Info("convertKey {}", primaryKey);
  auto pool = _objectPoolCollection.find(name);
  if (pool == _objectPoolCollection.end()) return;
  auto removed = pool->second;
  // Instances hear this through their ReturnToPool component and destroy their objects, those in
  // use as well as idle ones. The local reference keeps the pool alive past the erase below.
  OnPoolRemove.OnNext(removed);
  _gameObjectCollection.erase(name);
  _objectPoolCollection.erase(name);
  _primaryKeyToObjectKey.erase(primaryKey);
}

void ObjectPoolManager::DisposePools() {
  Log::Info("objectpool dispose");
  Clear();
}

void ObjectPoolManager::Clear() {
  // Empties only the idle lists; instances in use stay, and can still be returned to their pool.
  for (auto& [name, pool] : _objectPoolCollection) pool->Clear();
  _gameObjectCollection.clear();
}

void ObjectPoolManager::ClearRoot() {
  for (auto& root : {_gameobjectRoot, _uiRoot, _soundRoot})
    if (Engine::Alive(root)) GameObject::Destroy(root);
}

// Ends the manager itself as well. The pools skip idle instances that already died with a root.
void ObjectPoolManager::DestroyGameObject() {
  ClearRoot();
  for (auto& [name, pool] : _objectPoolCollection) pool->Clear();
  _gameObjectCollection.clear();
  GameObject::Destroy(OwnerRef());
}

// The first component that implements the loader interface wins. The name is read again after the
// await, so the characters behind the view must outlast it; the result is a bare pointer that does
// not keep the canvas alive.
Engine::Task<IUISceneLoader*> ObjectPoolManager::LoadFader(std::string_view name) {
  auto instantiate = Engine::Content::BuiltinResources::Current().InstantiateAsync(std::string(name));
  Engine::Ref<Engine::GameObject> instance = co_await instantiate;
  IUISceneLoader* loader = nullptr;
  if (instance)
    for (auto& c : instance->Components())
      if ((loader = dynamic_cast<IUISceneLoader*>(c.get()))) break;
  if (!loader) throw std::runtime_error("the fader canvas '" + std::string(name) + "' has no scene loader");
  co_return loader;
}

Engine::Task<IUISceneLoader*> ObjectPoolManager::GetResourceFaderCanvas() {
  auto self = shared_from_this();
  SoundEvents::OnMusicStop().OnNext(Engine::Unit{});
  IUISceneLoader* loader = co_await LoadFader(CanvasKeys::UI_RESOURCEFADER);
  // Waits 0.1 longer than the fade-in: a duration of 0.5 gives a wait of 0.6.
  co_await Engine::Delay(loader->FadeInDuration() + 0.1);
  co_return loader;
}

// Unlike the other fader, sends no music stop and returns without waiting for a fade-in.
Engine::Task<IUISceneLoader*> ObjectPoolManager::GetResourceFaderVideoCanvas() {
  auto self = shared_from_this();
  co_return co_await LoadFader(CanvasKeys::UI_RESOURCEFADERVIDEO);
}

}  // namespace Halfday
