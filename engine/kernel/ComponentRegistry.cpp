/*
 * Finds component types by name or by C++ type. The type index holds just a name, so both routes
 * end at the same _byName entry, whose address stays valid as more types are added.
 */
#include "engine/kernel/ComponentRegistry.h"

#include "engine/kernel/Log.h"

namespace Engine {

const FieldInfo* ComponentType::FindField(std::string_view name) const {
  for (auto& f : Fields)
    if (f.Name == name) return &f;
  return nullptr;
}

const OperationInfo* ComponentType::FindOperation(std::string_view name) const {
  for (auto& o : Operations)
    if (o.Name == name) return &o;
  return nullptr;
}

ComponentRegistry& ComponentRegistry::Global() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Add(std::type_index type, ComponentType t) {
  // The first registration keeps the name. The check precedes both inserts, so a refused type is
  // not in _byType either and a lookup by its type_info gives null.
  if (_byName.contains(t.Name)) {
    Log::Error("Component type name '{}' is registered twice", t.Name);
    return;
  }
  _byType.emplace(type, t.Name);
  std::string name = t.Name;
  _byName.emplace(std::move(name), std::move(t));
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = _byName.find(name);
  return it == _byName.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::Find(const std::type_info& type) const {
  auto it = _byType.find(std::type_index(type));
  return it == _byType.end() ? nullptr : Find(it->second);
}

}  // namespace Engine
