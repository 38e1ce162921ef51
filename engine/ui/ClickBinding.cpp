/*
 * Reads a click binding from scene JSON and resolves it to a component and the operation to invoke
 * on it. With a component type given, that type must be present and have the operation; otherwise
 * the object's components are searched for a single match. Problems are reported through the
 * cursor of the member at fault.
 */
#include "engine/ui/ClickBinding.h"

namespace Engine::Detail {

namespace {

std::string OperationNames(const ComponentType& type) {
  std::string names;
  for (const OperationInfo& op : type.Operations) names += (names.empty() ? "" : ", ") + op.Name;
  return names.empty() ? "none" : names;
}

}  // namespace

void ReadClickBinding(const Json::Cursor& c, ClickBinding& out, const ObjectResolver& refs) {
  c.ExpectObject();
  Json::Cursor targetAt = c.Member("target");
  Ref<GameObject> object;
  FieldCodec<Ref<GameObject>>::Read(targetAt, object, refs);
  // The code after each Fail relies on it not returning, since the pointer just tested is used
  // next.
  if (!object) targetAt.Fail("a click binding needs a target");
  const std::string targetId = targetAt.Member("ref").StringRef();
  Json::Cursor operationAt = c.Member("operation");
  out.Operation = operationAt.StringRef();
  const ComponentRegistry& registry = ComponentRegistry::Global();

  if (auto componentAt = c.Find("component")) {
    const std::string& typeName = componentAt->StringRef();
    const ComponentType* type = registry.Find(typeName);
    if (!type) componentAt->Fail("unknown component type '" + typeName + "'");
    Ref<Component> target;
    for (auto& component : object->Components())
      if (component->TypeName() == typeName) {
        // With several components of the named type, the first one is taken.
        target = component;
        break;
      }
    if (!target) componentAt->Fail("'" + targetId + "' has no " + typeName);
    const OperationInfo* op = type->FindOperation(out.Operation);
    if (!op)
      operationAt.Fail(typeName + " has no operation '" + out.Operation + "' (it has: " + OperationNames(*type) + ")");
    out.Target = target;
    out.Invoke = op->Invoke;
    return;
  }

  const OperationInfo* found = nullptr;
  std::string foundType;
  for (auto& component : object->Components()) {
    // Looks up by the component's runtime type; components whose type is not registered are passed
    // over.
    const ComponentType* type = registry.Find(typeid(*component));
    const OperationInfo* op = type ? type->FindOperation(out.Operation) : nullptr;
    if (!op) continue;
    // The loop runs on after a match to catch a second one, even of the same type. By then out is
    // already partly filled, so it is complete only on a normal return.
    if (found)
      c.Fail("both " + foundType + " and " + type->Name + " on '" + targetId + "' have an operation '" +
             out.Operation + "'; name the component");
    found = op;
    foundType = type->Name;
    out.Target = component;
  }
  if (!found) operationAt.Fail("no component of '" + targetId + "' has an operation '" + out.Operation + "'");
  out.Invoke = found->Invoke;
}

}  // namespace Engine::Detail
