#pragma once
// Component types by name, each with its serialised fields, described once. The same field
// description loads scene data and copies components when objects are cloned.
//
// A component type declares its name and (optionally) its fields:
//   class Door : public Engine::Component {
//     HALFDAY_COMPONENT(Door, "Game.Door")
//    public:
//     static void DescribeFields(Engine::FieldList<Door>& f) {
//       f.Add("speed", &Door::speed);
//       f.AddOperation("Open", &Door::Open);  // what scene data may bind a click to, by name
//     }
//     float speed = 1;
//     void Open();
//   };
// and is registered once with ComponentRegistry::Global().Register<Door>().
#include "engine/kernel/JsonRead.h"
#include "engine/kernel/Math.h"
#include "engine/kernel/Object.h"

#include <array>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#define HALFDAY_COMPONENT(Type, QualifiedName)                               \
 public:                                                                    \
  static constexpr std::string_view ComponentTypeName = QualifiedName;      \
  std::string_view TypeName() const override { return ComponentTypeName; } \
                                                                            \
 private:

namespace Engine {

// A key of an asset named in scene data; the content system resolves it.
struct AssetKey {
  std::string Key;
  friend bool operator==(const AssetKey&, const AssetKey&) = default;
};

// Thrown while reading scene data; the loader adds the file and the object to the message.
class SceneDataError : public Json::ReadError {
 public:
  using Json::ReadError::ReadError;
};

// Resolves {"ref": id} values while loading, and maps references while cloning.
class ObjectResolver {
 public:
  virtual ~ObjectResolver() = default;
  virtual Ref<GameObject> Find(const std::string& id) const = 0;
};
struct CloneMap {
  std::unordered_map<const GameObject*, Ref<GameObject>> Objects;
  std::unordered_map<const Component*, Ref<Component>> Components;
};

template <typename T>
struct FieldCodec;

namespace Detail {
using Json::Detail::IsVector;
template <typename T>
struct IsPair : std::false_type {};
template <typename A, typename B>
struct IsPair<std::pair<A, B>> : std::true_type {};
template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {};

// A list of exactly N finite floats.
template <std::size_t N>
std::array<float, N> ReadFloats(const Json::Cursor& c) {
  if (!c.IsArray() || c.Size() != N) c.Fail("expected a list of " + std::to_string(N) + " numbers");
  std::array<float, N> out{};
  std::size_t i = 0;
  for (auto e : c.Elements()) out[i++] = e.AsFloat<float>();
  return out;
}
}  // namespace Detail

// Reads through Json::Cursor, so every error names the element ("others[1]: expected ...").
template <typename T>
struct FieldCodec {
  static void Read(const Json::Cursor& c, T& out, const ObjectResolver& refs) {
    if constexpr (std::is_enum_v<T>) {
      out = static_cast<T>(c.AsInt<std::underlying_type_t<T>>());
    } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
      out = c.As<T>();
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
      out = c.Value();  // checked by the component's own setter
    } else if constexpr (std::is_same_v<T, Vector2>) {
      auto f = Detail::ReadFloats<2>(c);
      out = {f[0], f[1]};
    } else if constexpr (std::is_same_v<T, Vector3>) {
      auto f = Detail::ReadFloats<3>(c);
      out = {f[0], f[1], f[2]};
    } else if constexpr (std::is_same_v<T, Color>) {
      auto f = Detail::ReadFloats<4>(c);
      out = {f[0], f[1], f[2], f[3]};
    } else if constexpr (std::is_same_v<T, AssetKey>) {
      if (c.IsNull()) {
        out = {};
        return;
      }
      if (!c.IsObject() || !c.Has("asset")) c.Fail("expected {\"asset\": key}");
      out.Key = c.String("asset");
    } else if constexpr (Detail::IsVector<T>::value) {
      out.clear();
      for (auto e : c.Elements()) {
        typename T::value_type v{};
        FieldCodec<typename T::value_type>::Read(e, v, refs);
        out.push_back(std::move(v));
      }
    } else if constexpr (Detail::IsPair<T>::value) {
      // A two-entry list; lists of pairs are the ordered tables of scene data.
      if (!c.IsArray() || c.Size() != 2) c.Fail("expected a list of two values");
      auto entry = c.Elements().begin();
      FieldCodec<typename T::first_type>::Read(*entry, out.first, refs);
      ++entry;
      FieldCodec<typename T::second_type>::Read(*entry, out.second, refs);
    } else if constexpr (Detail::IsRef<T>::value) {
      using Target = typename T::element_type;
      // Other referenced types (assets) need their own codec, seen by every file that reads the
      // field: a file falling back to this one would read them as objects.
      static_assert(std::is_same_v<Target, GameObject> || std::is_base_of_v<Component, Target>,
                    "no scene-data codec for this reference type: include its codec's header");
      if (c.IsNull()) {
        out = nullptr;
        return;
      }
      if (!c.IsObject() || !c.Has("ref")) c.Fail("expected {\"ref\": id}");
      const std::string& id = c.Member("ref").StringRef();
      Ref<GameObject> object = refs.Find(id);
      if (!object) c.Fail("broken reference to '" + id + "'");
      if constexpr (std::is_same_v<Target, GameObject>) {
        out = object;
      } else {
        out = object->GetComponent<Target>();
        if (!out) c.Fail("'" + id + "' has no component of the referenced type");
      }
    } else {
      static_assert(sizeof(T) == 0, "no scene-data codec for this field type");
    }
  }

  // References to objects inside the cloned hierarchy are remapped; others are kept.
  static void Copy(const T& from, T& to, const CloneMap& map) {
    if constexpr (Detail::IsVector<T>::value) {
      to.clear();
      for (auto& e : from) {
        typename T::value_type v{};
        FieldCodec<typename T::value_type>::Copy(e, v, map);
        to.push_back(std::move(v));
      }
    } else if constexpr (Detail::IsRef<T>::value) {
      using Target = typename T::element_type;
      static_assert(std::is_same_v<Target, GameObject> || std::is_base_of_v<Component, Target>,
                    "no scene-data codec for this reference type: include its codec's header");
      to = from;
      if (!from) return;
      if constexpr (std::is_same_v<Target, GameObject>) {
        if (auto it = map.Objects.find(from.get()); it != map.Objects.end()) to = it->second;
      } else if constexpr (std::is_base_of_v<Component, Target>) {
        if (auto it = map.Components.find(from.get()); it != map.Components.end())
          to = std::dynamic_pointer_cast<Target>(it->second);
      }
    } else {
      to = from;
    }
  }
};

struct FieldInfo {
  std::string Name;
  std::function<void(Component&, const Json::Cursor&, const ObjectResolver&)> Read;
  std::function<void(const Component&, Component&, const CloneMap&)> Copy;
};

// A call with no arguments that scene data may bind to by name (a button's click).
struct OperationInfo {
  std::string Name;
  std::function<void(Component&)> Invoke;
};

template <typename C>
class FieldList {
 public:
  // member may belong to a base class of C.
  template <typename T, typename Owner>
    requires std::is_base_of_v<Owner, C>
  FieldList& Add(std::string name, T Owner::*member) {
    _fields.push_back(
        {std::move(name),
         [member](Component& c, const Json::Cursor& j, const ObjectResolver& refs) {
           FieldCodec<T>::Read(j, static_cast<C&>(c).*member, refs);
         },
         [member](const Component& from, Component& to, const CloneMap& map) {
           FieldCodec<T>::Copy(static_cast<const C&>(from).*member, static_cast<C&>(to).*member, map);
         }});
    return *this;
  }
  // A value read and written through accessors, for components that keep invariants in their
  // setters (clamping, dirty marks).
  template <typename T>
  FieldList& AddProperty(std::string name, std::function<T(const C&)> get, std::function<void(C&, T)> set) {
    _fields.push_back({std::move(name),
                       [set](Component& c, const Json::Cursor& j, const ObjectResolver& refs) {
                         T value{};
                         FieldCodec<T>::Read(j, value, refs);
                         set(static_cast<C&>(c), std::move(value));
                       },
                       [get, set](const Component& from, Component& to, const CloneMap& map) {
                         T value{};
                         FieldCodec<T>::Copy(get(static_cast<const C&>(from)), value, map);
                         set(static_cast<C&>(to), std::move(value));
                       }});
    return *this;
  }
  // method may belong to a base class of C.
  template <typename Owner>
    requires std::is_base_of_v<Owner, C>
  FieldList& AddOperation(std::string name, void (Owner::*method)()) {
    _operations.push_back({std::move(name), [method](Component& c) { (static_cast<C&>(c).*method)(); }});
    return *this;
  }
  std::vector<FieldInfo> Take() { return std::move(_fields); }
  std::vector<OperationInfo> TakeOperations() { return std::move(_operations); }

 private:
  std::vector<FieldInfo> _fields;
  std::vector<OperationInfo> _operations;
};

struct ComponentType {
  std::string Name;
  std::function<Ref<Component>()> Create;
  std::vector<FieldInfo> Fields;
  std::vector<OperationInfo> Operations;
  const FieldInfo* FindField(std::string_view name) const;
  const OperationInfo* FindOperation(std::string_view name) const;
};

class ComponentRegistry {
 public:
  static ComponentRegistry& Global();

  template <typename C>
  void Register() {
    std::type_index type(typeid(C));
    if (_byType.contains(type)) return;
    ComponentType t;
    t.Name = std::string(C::ComponentTypeName);
    t.Create = [] { return std::static_pointer_cast<Component>(std::make_shared<C>()); };
    if constexpr (requires(FieldList<C>& f) { C::DescribeFields(f); }) {
      FieldList<C> fields;
      C::DescribeFields(fields);
      t.Fields = fields.Take();
      t.Operations = fields.TakeOperations();
    }
    Add(type, std::move(t));
  }

  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(const std::type_info& type) const;

 private:
  void Add(std::type_index type, ComponentType t);
  std::unordered_map<std::type_index, std::string> _byType;
  std::map<std::string, ComponentType, std::less<>> _byName;
};

}  // namespace Engine
