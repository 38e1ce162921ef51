#pragma once
// A test that needs a fresh process (forking one that already runs threads would copy dead
// ones) runs its own binary again with HALFDAY_TEST_CHILD set to a child's name. The test main
// then runs that child instead of the tests and exits with what it returns, so a child never
// shows up among the tests.
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace TestSupport {

inline constexpr const char* kChildEnv = "HALFDAY_TEST_CHILD";

using ChildMain = int (*)();

inline std::map<std::string, ChildMain>& Children() {
  static std::map<std::string, ChildMain> children;
  return children;
}

// At namespace scope: `const bool registered = TestSupport::RegisterChild("name", &Main);`
inline bool RegisterChild(const std::string& name, ChildMain main) {
  return Children().emplace(name, main).second;
}

// For the test main: nothing when no child is asked for; 127 for a name nobody registered.
inline std::optional<int> RunChildFromEnvironment() {
  const char* name = std::getenv(kChildEnv);
  if (!name) return std::nullopt;
  auto it = Children().find(name);
  return it == Children().end() ? 127 : it->second();
}

}  // namespace TestSupport
