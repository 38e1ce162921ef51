/*
 * Keeps one current match rule per runtime behind a single stored pointer. Instance fills it from
 * the scenes on first need, SetInstance replaces it, and OnDestroy clears it.
 */
#include "flowchart/graph/PortMatchRule.h"

#include "engine/kernel/PerRuntime.h"
#include "engine/kernel/Runtime.h"

namespace Halfday::Graph {

namespace {
// Returns a reference so that callers can assign through it. Without a current runtime, one static
// slot serves instead.
PortMatchRule*& Stored() {
  static PortMatchRule* detached = nullptr;
  if (!Engine::Runtime::HasCurrent()) return detached;
  static Engine::PerRuntime<PortMatchRule*> stored;
  return stored.Get(Engine::Runtime::Current());
}
}  // namespace

PortMatchRule* PortMatchRule::Instance() {
  PortMatchRule*& stored = Stored();
  if (stored && !stored->IsDestroyed()) return stored;
  stored = nullptr;
  if (!Engine::Runtime::HasCurrent()) return nullptr;
  if (auto found = Engine::Runtime::Current().Scenes().FindFirst<PortMatchRule>()) stored = found.get();
  return stored;
}

void PortMatchRule::SetInstance(PortMatchRule* rule) { Stored() = rule; }

bool PortMatchRule::ExecuteRule(const Port&, const Port&) { return true; }

void PortMatchRule::OnDestroy() {
  // A rule that has already been replaced must not clear its successor.
  if (Stored() == this) Stored() = nullptr;
}

}  // namespace Halfday::Graph
