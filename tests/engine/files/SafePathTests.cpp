/*
 * Checks the path arithmetic that keeps names from outside within a base folder. ResolveInside
 * joins and normalizes a name or refuses it with a reason, NormalizeFolder tidies a folder's
 * spelling, and IsWithin compares two paths. The paths are plain examples that the tests never
 * create.
 */
#include "engine/files/SafePath.h"

#include <gtest/gtest.h>

namespace {
using namespace Engine::Files;
namespace fs = std::filesystem;

TEST(SafePath, NamesFromOutsideStayInsideTheirFolder) {
  struct Case {
    std::string name;
    const char* inside;  // nullptr: refused
  } cases[] = {
      {"a.txt", "a.txt"},
      {"./ok", "ok"},
      {"ok/../ok2", "ok2"},
      {"d/", "d"},
      {"d/e/f.mp4", "d/e/f.mp4"},
      {"a/..", ""},
      {"..\\x", "..\\x"},  // a backslash is an ordinary character here
      {"..", nullptr},
      {"../x", nullptr},
      {"a/../../x", nullptr},
      {"../base2/x", nullptr},  // shares the folder's name as a string prefix
      {"/abs/x", nullptr},
      {"//abs", nullptr},
      {std::string("a\0b", 3), nullptr},
      {"", nullptr},
  };
  // Three spellings of one folder, which must all give the same results.
  for (const char* base : {"/srv/data/base", "/srv/data/base/", "/srv/data/./base//"}) {
    for (auto& c : cases) {
      std::string reason;
      auto resolved = ResolveInside(base, c.name, &reason);
      if (!c.inside) {
        EXPECT_FALSE(resolved) << base << " + " << c.name << " -> " << resolved.value_or("");
        EXPECT_FALSE(reason.empty());
        continue;
      }
      ASSERT_TRUE(resolved) << base << " + " << c.name << ": " << reason;
      fs::path expected = fs::path("/srv/data/base");
      // Appending an empty path would add a trailing slash, and "/srv/data/base/" does not compare
      // equal to "/srv/data/base".
      if (*c.inside) expected /= c.inside;
      EXPECT_EQ(*resolved, expected) << base << " + " << c.name;
    }
  }
}

TEST(SafePath, RelativeFoldersAreMadeAbsolute) {
  auto resolved = ResolveInside("rel/base", "x");
  ASSERT_TRUE(resolved);
  EXPECT_EQ(*resolved, fs::current_path() / "rel/base/x");
  EXPECT_EQ(NormalizeFolder("/a/b/../c/"), fs::path("/a/c"));
}

// A folder counts as within itself. Dots are resolved before comparing, so "/a/b/../c" becomes
// "/a/c" and falls outside "/a/b".
TEST(SafePath, WithinComparesWholeComponents) {
  EXPECT_TRUE(IsWithin("/a/b", "/a/b"));
  EXPECT_TRUE(IsWithin("/a/b/", "/a/b/c"));
  EXPECT_TRUE(IsWithin("/a/b", "/a/b/c/../d"));
  EXPECT_FALSE(IsWithin("/a/b", "/a/bc"));
  EXPECT_FALSE(IsWithin("/a/b", "/a"));
  EXPECT_FALSE(IsWithin("/a/b", "/a/b/../c"));
}

}  // namespace
