#pragma once
// The story store: one sandboxed Lua 5.4 state holding the global tables Variable[name],
// Actor[name][field] and Item[name][field].
//
// Sandbox: only base (without dofile and loadfile; load takes text chunks only; print goes to
// the engine log), string, table, math and utf8. Every piece of authored code runs under
// pcall with an instruction budget (count hook) and a memory cap (the allocator refuses
// growth past it); errors are logged with what ran and never propagate. C++ writes go through
// the C API only: no Lua source is ever built from values.
//
// Main thread only.
#include "engine/dialogue/LuaValue.h"
#include "engine/dialogue/StoreValues.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct lua_State;
struct lua_Debug;

namespace Engine {

struct LuaStoreLimits {
  std::size_t MemoryBytes = 64u << 20;
  int InstructionsPerCall = 1'000'000;
};

class LuaStore {
 public:
  explicit LuaStore(LuaStoreLimits limits = {});
  ~LuaStore();
  LuaStore(const LuaStore&) = delete;
  LuaStore& operator=(const LuaStore&) = delete;

  LuaValue GetVariable(std::string_view name) const;
  void SetVariable(std::string_view name, const LuaValue& value);
  // A read of a missing actor or item gives nil; a write creates it with a warning.
  LuaValue GetActorField(std::string_view actor, std::string_view field) const;
  void SetActorField(std::string_view actor, std::string_view field, const LuaValue& value);
  LuaValue GetItemField(std::string_view item, std::string_view field) const;
  void SetItemField(std::string_view item, std::string_view field, const LuaValue& value);

  // Runs statements; false (logged with `what`) on an error, the budget or the memory cap.
  bool Run(std::string_view code, std::string_view what);
  // An empty condition is true; an error is false (logged). Compiled once per text.
  bool Condition(std::string_view condition, std::string_view what);

  // Compiles "return (<expression>)" once; 0 (logged) when it does not compile.
  int CompileExpression(std::string_view expression, std::string_view what);
  void ReleaseExpression(int handle);
  // nullopt on a run-time error, whose text goes to *error.
  std::optional<LuaValue> Evaluate(int handle, std::string* error);

  // A global function scripts may call with no arguments (the callback must not re-enter Lua).
  void RegisterFunction(const char* name, std::function<void()> callback);

  // The three tables are replaced by these values.
  void Reset(const StoreValues& values);
  // Writes every value over what is there; missing actors and items are created.
  void Overlay(const StoreValues& values);
  // The whole store as data; nested tables below the field level and non-text keys are
  // skipped with a warning, non-finite floats become 0 with a warning.
  StoreValues Snapshot() const;

  std::size_t MemoryInUse() const { return _memoryInUse; }
  const LuaStoreLimits& Limits() const { return _limits; }

 private:
  static void* Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize);
  static void CountHook(lua_State* state, lua_Debug* debug);
  void OpenSandbox();
  // Calls the function on top of the stack under the limits; leaves one result or nothing.
  bool ProtectedCall(int results, std::string* error);
  bool PushGlobalTable(const char* global, bool create) const;
  // Pushes global[name] (a table), creating it with a warning when asked.
  bool PushEntry(const char* global, std::string_view name, bool create) const;
  void PushValue(const LuaValue& value) const;
  LuaValue ReadValue(int index) const;

  LuaStoreLimits _limits;
  lua_State* _state = nullptr;
  std::size_t _memoryInUse = 0;
  bool _capActive = false;
  std::unordered_map<std::string, int> _conditions;
  std::unordered_map<std::string, std::function<void()>> _functions;
};

}  // namespace Engine
