/*
 * Keeps the story's variables, actor fields and item fields in global tables of a Lua state, where
 * authored scripts and the engine read and write the same values. Scripts and expressions are
 * compiled as text and run through ProtectedCall, which limits instructions and memory. The
 * engine's getters and setters use raw table access on the same state, so no metamethod runs
 * outside a protected call. Each helper has a fixed effect on the Lua stack, and callers must pop
 * exactly what it leaves. Reset and Overlay load values in, and Snapshot copies them out.
 */
#include "engine/dialogue/LuaStore.h"

#include "engine/kernel/Log.h"

#include <lua.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Engine {

namespace {

const char* const TableNames[] = {"Variable", "Actor", "Item"};

// Lua reserves a pointer-sized space beside each state. It holds the owning store, so a plain C
// callback such as CountHook can reach the limits.
LuaStore*& StoreOf(lua_State* state) { return *static_cast<LuaStore**>(lua_getextraspace(state)); }

int LogPrint(lua_State* state) {
  std::string line;
  int n = lua_gettop(state);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) line += '\t';
    std::size_t length = 0;
    const char* text = luaL_tolstring(state, i, &length);
    line.append(text, length);
    // luaL_tolstring pushes the converted text, so it is popped once it has been copied into the
    // line.
    lua_pop(state, 1);
  }
  Log::Info("Lua: {}", line);
  return 0;
}

// load(chunk [, chunkname [, mode [, env]]]) with the mode forced to text: binary chunks can
// break the interpreter's invariants.
int TextOnlyLoad(lua_State* state) {
  luaL_checkany(state, 1);
  int n = lua_gettop(state);
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_pushvalue(state, 1);
  // nil fills the place of an absent chunk name, so that "t" still lands in the third position,
  // the mode.
  if (n >= 2) lua_pushvalue(state, 2); else lua_pushnil(state);
  lua_pushliteral(state, "t");
  // The environment is passed only when the script gave one. An explicit nil would count as given
  // and leave the loaded chunk without globals.
  if (n >= 4) lua_pushvalue(state, 4);
  lua_call(state, n >= 4 ? 4 : 3, LUA_MULTRET);
  // The call consumes the pushed function and its arguments, so whatever lies above the original n
  // values is a result. This passes on both a compiled function and the pair of nil and message.
  return lua_gettop(state) - n;
}

int CallRegistered(lua_State* state) {
  auto* callback = static_cast<std::function<void()>*>(lua_touserdata(state, lua_upvalueindex(1)));
  (*callback)();
  return 0;
}

const char* ErrorText(lua_State* state) {
  const char* text = lua_tostring(state, -1);
  return text ? text : "(error object is not a string)";
}

}  // namespace

LuaStore::LuaStore(LuaStoreLimits limits) : _limits(limits) {
  // Lua calls Allocate on this object during the call, so the limits must already be set; the
  // initialiser list does that before the body starts.
  _state = lua_newstate(&LuaStore::Allocate, this);
  if (!_state) {
    Log::Error("Lua store: cannot create a Lua state");
    std::abort();
  }
  StoreOf(_state) = this;
  lua_atpanic(_state, [](lua_State* state) -> int {
    Log::Error("Lua store: unprotected error: {}", ErrorText(state));
    std::abort();
  });
  OpenSandbox();
  // Creates the three empty global tables, so scripts can index them before a database is loaded.
  Reset({});
}

LuaStore::~LuaStore() {
  for (auto& [text, handle] : _conditions) ReleaseExpression(handle);
  // Closing the state frees its memory through Allocate, so it has to happen while this object's
  // members still exist.
  lua_close(_state);
}

void* LuaStore::Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize) {
  auto* store = static_cast<LuaStore*>(self);
  // For a new block Lua passes a type tag in oldSize, not a size, so it must not be subtracted
  // from the total.
  std::size_t old = block ? oldSize : 0;
  if (newSize == 0) {
    std::free(block);
    store->_memoryInUse -= old;
    return nullptr;
  }
  // The cap holds while authored code runs; the engine's own writes always succeed so that
  // the C API never raises outside a protected call.
  if (store->_capActive && newSize > old && store->_memoryInUse + (newSize - old) > store->_limits.MemoryBytes)
    return nullptr;
  void* grown = std::realloc(block, newSize);
  if (!grown) return nullptr;
  store->_memoryInUse = store->_memoryInUse - old + newSize;
  return grown;
}

void LuaStore::CountHook(lua_State* state, lua_Debug*) {
  // From here on every instruction fails, so a pcall inside the script cannot swallow the
  // error and run on; the next protected call sets the budget again.
  lua_sethook(state, &LuaStore::CountHook, LUA_MASKCOUNT, 1);
  luaL_error(state, "instruction limit of %d exceeded", StoreOf(state)->_limits.InstructionsPerCall);
}

// Only the libraries listed here are opened, so scripts have no io, os, package or debug table.
// The base library still brings functions that read files, which are removed below, and load,
// which is replaced.
void LuaStore::OpenSandbox() {
  const struct {
    const char* name;
    lua_CFunction open;
  } libraries[] = {{LUA_GNAME, luaopen_base},
                   {LUA_STRLIBNAME, luaopen_string},
                   {LUA_TABLIBNAME, luaopen_table},
                   {LUA_MATHLIBNAME, luaopen_math},
                   {LUA_UTF8LIBNAME, luaopen_utf8}};
  for (const auto& library : libraries) {
    luaL_requiref(_state, library.name, library.open, 1);
    lua_pop(_state, 1);
  }
  lua_pushnil(_state);
  lua_setglobal(_state, "dofile");
  lua_pushnil(_state);
  lua_setglobal(_state, "loadfile");
  lua_getglobal(_state, "load");
  // The original load becomes upvalue 1 of the wrapper, the only place scripts' calls reach it
  // from.
  lua_pushcclosure(_state, TextOnlyLoad, 1);
  lua_setglobal(_state, "load");
  lua_pushcfunction(_state, LogPrint);
  lua_setglobal(_state, "print");
}

// Expects a function without arguments on top of the stack. Success leaves the requested number of
// results there; failure leaves nothing, since the error object is popped. Every call starts with
// a full instruction budget.
bool LuaStore::ProtectedCall(int results, std::string* error) {
  _capActive = true;
  lua_sethook(_state, &LuaStore::CountHook, LUA_MASKCOUNT, _limits.InstructionsPerCall);
  int status = lua_pcall(_state, 0, results, 0);
  lua_sethook(_state, nullptr, 0, 0);
  _capActive = false;
  if (status == LUA_OK) return true;
  // The message is copied before the pop, because the text belongs to Lua and may be collected
  // once it is off the stack.
  if (error) *error = status == LUA_ERRMEM ? "memory limit exceeded" : ErrorText(_state);
  lua_pop(_state, 1);
  return false;
}

bool LuaStore::Run(std::string_view code, std::string_view what) {
  if (code.empty()) return true;
  // The leading "=" makes Lua show the name as it stands in error messages, not as a piece of
  // source code.
  std::string chunkName = "=" + std::string(what);
  if (luaL_loadbufferx(_state, code.data(), code.size(), chunkName.c_str(), "t") != LUA_OK) {
    Log::Error("Lua: {} does not compile: {}", what, ErrorText(_state));
    lua_pop(_state, 1);
    return false;
  }
  std::string error;
  if (!ProtectedCall(0, &error)) {
    Log::Error("Lua: {} failed: {}", what, error);
    return false;
  }
  return true;
}

// Wrapping the text turns "Variable['DayCount'] > 0" into "return (Variable['DayCount'] > 0)". The
// parentheses cut several results down to one, and a statement such as an assignment does not
// compile. The function is kept in the registry under the returned handle until ReleaseExpression;
// 0 means it did not compile.
int LuaStore::CompileExpression(std::string_view expression, std::string_view what) {
  std::string code = "return (" + std::string(expression) + ")";
  std::string chunkName = "=" + std::string(what);
  if (luaL_loadbufferx(_state, code.data(), code.size(), chunkName.c_str(), "t") != LUA_OK) {
    Log::Error("Lua: {} \"{}\" does not compile: {}", what, expression, ErrorText(_state));
    lua_pop(_state, 1);
    return 0;
  }
  int handle = luaL_ref(_state, LUA_REGISTRYINDEX);
  return handle > 0 ? handle : 0;
}

void LuaStore::ReleaseExpression(int handle) {
  if (handle > 0) luaL_unref(_state, LUA_REGISTRYINDEX, handle);
}

// nullopt means the expression could not be run. One that runs and yields nil, a table or a
// function gives a default LuaValue instead.
std::optional<LuaValue> LuaStore::Evaluate(int handle, std::string* error) {
  if (handle <= 0) return std::nullopt;
  lua_rawgeti(_state, LUA_REGISTRYINDEX, handle);
  if (!ProtectedCall(1, error)) return std::nullopt;
  LuaValue value = ReadValue(-1);
  lua_pop(_state, 1);
  return value;
}

// A blank condition holds. Any other is compiled on first use and cached by its exact text. A
// failed compile is cached too, as 0, so it is logged once and the condition is false from then
// on. A run-time failure also counts as false but is tried again on the next call.
bool LuaStore::Condition(std::string_view condition, std::string_view what) {
  if (condition.find_first_not_of(" \t\r\n") == std::string_view::npos) return true;
  std::string key(condition);
  auto it = _conditions.find(key);
  if (it == _conditions.end()) it = _conditions.emplace(key, CompileExpression(condition, what)).first;
  if (it->second == 0) return false;
  // Lua truthiness: anything but nil and false.
  lua_rawgeti(_state, LUA_REGISTRYINDEX, it->second);
  std::string error;
  if (!ProtectedCall(1, &error)) {
    Log::Error("Lua: {} \"{}\" failed: {}", what, condition, error);
    return false;
  }
  bool result = lua_toboolean(_state, -1) != 0;
  lua_pop(_state, 1);
  return result;
}

void LuaStore::RegisterFunction(const char* name, std::function<void()> callback) {
  // The closure keeps the address of the stored callback, so that element must stay in place while
  // scripts can call it. Registering a name again fills the same slot, and closures made earlier
  // then run the new callback.
  auto& stored = _functions[name] = std::move(callback);
  lua_pushlightuserdata(_state, &stored);
  lua_pushcclosure(_state, CallRegistered, 1);
  lua_setglobal(_state, name);
}

// Leaves the table on the stack when it returns true and nothing when it returns false. With
// create set it returns true in every case.
bool LuaStore::PushGlobalTable(const char* global, bool create) const {
  if (lua_getglobal(_state, global) == LUA_TTABLE) return true;
  lua_pop(_state, 1);
  if (!create) return false;
  Log::Warning("Lua store: the global table {} was replaced by a script; made anew", global);
  lua_newtable(_state);
  lua_pushvalue(_state, -1);
  lua_setglobal(_state, global);
  return true;
}

// Leaves only the entry's table on the stack, or nothing on false. A missing entry is made only
// when create is set, so reads do not add actors or items.
bool LuaStore::PushEntry(const char* global, std::string_view name, bool create) const {
  if (!PushGlobalTable(global, create)) return false;
  lua_pushlstring(_state, name.data(), name.size());
  if (lua_rawget(_state, -2) != LUA_TTABLE) {
    lua_pop(_state, 1);
    if (!create) {
      lua_pop(_state, 1);
      return false;
    }
    Log::Warning("Lua store: {}['{}'] did not exist; created", global, name);
    lua_newtable(_state);
    lua_pushlstring(_state, name.data(), name.size());
    lua_pushvalue(_state, -2);
    // The stack holds global table, entry, key and entry copy, so the global table is at -4. The
    // write uses up the top two and leaves the entry in place.
    lua_rawset(_state, -4);
  }
  lua_remove(_state, -2);
  return true;
}

// Integers and floats are pushed as separate Lua number kinds, so 1 and 1.0 keep their type on the
// way in and back.
void LuaStore::PushValue(const LuaValue& value) const {
  struct V {
    lua_State* s;
    void operator()(std::monostate) const { lua_pushnil(s); }
    void operator()(bool v) const { lua_pushboolean(s, v); }
    void operator()(std::int64_t v) const { lua_pushinteger(s, v); }
    void operator()(double v) const { lua_pushnumber(s, v); }
    void operator()(const std::string& v) const { lua_pushlstring(s, v.data(), v.size()); }
  };
  std::visit(V{_state}, value.Raw());
}

LuaValue LuaStore::ReadValue(int index) const {
  // Goes by the actual type, since Lua's own conversion tests would accept the text "5" as a
  // number.
  switch (lua_type(_state, index)) {
    case LUA_TBOOLEAN:
      return LuaValue(lua_toboolean(_state, index) != 0);
    case LUA_TNUMBER:
      if (lua_isinteger(_state, index)) return LuaValue(static_cast<std::int64_t>(lua_tointeger(_state, index)));
      return LuaValue(static_cast<double>(lua_tonumber(_state, index)));
    case LUA_TSTRING: {
      std::size_t length = 0;
      const char* text = lua_tolstring(_state, index, &length);
      return LuaValue(std::string(text, length));
    }
    default:
      return {};
  }
}

LuaValue LuaStore::GetVariable(std::string_view name) const {
  if (!PushGlobalTable("Variable", false)) return {};
  lua_pushlstring(_state, name.data(), name.size());
  lua_rawget(_state, -2);
  LuaValue value = ReadValue(-1);
  // Removes both the value and the table beneath it.
  lua_pop(_state, 2);
  return value;
}

// Writing an empty value stores nil, which in Lua removes the variable from the table.
void LuaStore::SetVariable(std::string_view name, const LuaValue& value) {
  PushGlobalTable("Variable", true);
  lua_pushlstring(_state, name.data(), name.size());
  PushValue(value);
  lua_rawset(_state, -3);
  lua_pop(_state, 1);
}

LuaValue LuaStore::GetActorField(std::string_view actor, std::string_view field) const {
  if (!PushEntry("Actor", actor, false)) return {};
  lua_pushlstring(_state, field.data(), field.size());
  lua_rawget(_state, -2);
  LuaValue value = ReadValue(-1);
  lua_pop(_state, 2);
  return value;
}

void LuaStore::SetActorField(std::string_view actor, std::string_view field, const LuaValue& value) {
  PushEntry("Actor", actor, true);
  lua_pushlstring(_state, field.data(), field.size());
  PushValue(value);
  lua_rawset(_state, -3);
  lua_pop(_state, 1);
}

LuaValue LuaStore::GetItemField(std::string_view item, std::string_view field) const {
  if (!PushEntry("Item", item, false)) return {};
  lua_pushlstring(_state, field.data(), field.size());
  lua_rawget(_state, -2);
  LuaValue value = ReadValue(-1);
  lua_pop(_state, 2);
  return value;
}

void LuaStore::SetItemField(std::string_view item, std::string_view field, const LuaValue& value) {
  PushEntry("Item", item, true);
  lua_pushlstring(_state, field.data(), field.size());
  PushValue(value);
  lua_rawset(_state, -3);
  lua_pop(_state, 1);
}

// Fresh tables drop everything scripts added to the old ones. Other globals and registered
// functions stay, and compiled conditions remain usable because they look the tables up by name on
// each run.
void LuaStore::Reset(const StoreValues& values) {
  for (const char* name : TableNames) {
    lua_newtable(_state);
    lua_setglobal(_state, name);
  }
  Overlay(values);
}

// Merges into what is there: if Main has Relationship 0 and Room "", applying only Relationship 5
// leaves Room alone. Unlike the setters, it creates absent entries without a warning.
void LuaStore::Overlay(const StoreValues& values) {
  auto writeFields = [this](const FieldMap& fields) {
    for (const auto& [field, value] : fields) {
      lua_pushlstring(_state, field.data(), field.size());
      PushValue(value);
      lua_rawset(_state, -3);
    }
  };
  PushGlobalTable("Variable", true);
  writeFields(values.Variables);
  lua_pop(_state, 1);
  for (const char* global : {"Actor", "Item"}) {
    const auto& entries = global == std::string_view("Actor") ? values.Actors : values.Items;
    PushGlobalTable(global, true);
    for (const auto& [name, fields] : entries) {
      lua_pushlstring(_state, name.data(), name.size());
      if (lua_rawget(_state, -2) != LUA_TTABLE) {
        lua_pop(_state, 1);
        lua_newtable(_state);
        lua_pushlstring(_state, name.data(), name.size());
        lua_pushvalue(_state, -2);
        lua_rawset(_state, -4);
      }
      writeFields(fields);
      lua_pop(_state, 1);
    }
    lua_pop(_state, 1);
  }
}

// Copies out booleans, numbers and text under text keys. Anything else is logged and left out, so
// one odd value does not cost the rest.
StoreValues LuaStore::Snapshot() const {
  StoreValues out;
  // Reads the leaves of the table on top of the stack into fields.
  auto readFields = [this](const std::string& where, FieldMap& fields) {
    lua_pushnil(_state);
    while (lua_next(_state, -2) != 0) {
      // The type is tested before lua_tolstring, which would turn a number key into text in place
      // and upset the running lua_next.
      if (lua_type(_state, -2) != LUA_TSTRING) {
        Log::Warning("Lua store: {} has a key that is not text; not saved", where);
      } else {
        std::size_t length = 0;
        const char* text = lua_tolstring(_state, -2, &length);
        std::string key(text, length);
        int type = lua_type(_state, -1);
        if (type == LUA_TBOOLEAN || type == LUA_TNUMBER || type == LUA_TSTRING) {
          LuaValue value = ReadValue(-1);
          // JSON has no form for infinity or NaN. A script's 1/0 is therefore saved as 0.0, still
          // a float.
          if (value.IsFloat() && !std::isfinite(value.AsFloat())) {
            Log::Warning("Lua store: {}['{}'] is not a finite number; saved as 0", where, key);
            value = LuaValue(0.0);
          }
          fields.emplace(std::move(key), std::move(value));
        } else {
          Log::Warning("Lua store: {}['{}'] holds a {}; not saved", where, key, lua_typename(_state, type));
        }
      }
      // Drops the value but keeps the key, which lua_next needs to find the following pair.
      lua_pop(_state, 1);
    }
  };
  if (PushGlobalTable("Variable", false)) {
    readFields("Variable", out.Variables);
    lua_pop(_state, 1);
  }
  for (const char* global : {"Actor", "Item"}) {
    auto& entries = global == std::string_view("Actor") ? out.Actors : out.Items;
    if (!PushGlobalTable(global, false)) continue;
    lua_pushnil(_state);
    while (lua_next(_state, -2) != 0) {
      if (lua_type(_state, -2) == LUA_TSTRING && lua_type(_state, -1) == LUA_TTABLE) {
        std::size_t length = 0;
        const char* text = lua_tolstring(_state, -2, &length);
        std::string name(text, length);
        // Indexing entries creates the name even when the table has no fields, so an empty actor
        // or item is still kept.
        readFields(std::string(global) + "['" + name + "']", entries[name]);
      } else {
        Log::Warning("Lua store: {} has an entry that is not a named table; not saved", global);
      }
      lua_pop(_state, 1);
    }
    lua_pop(_state, 1);
  }
  return out;
}

}  // namespace Engine
