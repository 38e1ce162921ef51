/*
 * Builds fixture paths for the dialogue tests and loads the story database from them, turning a
 * load error into a test failure.
 */
#pragma once
// Opens the fixture database under tests/fixtures/dialogue.
#include "engine/dialogue/DialogueDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace TestSupport {

inline std::filesystem::path DialogueFixturePath(const std::string& name = "story.json") {
  const char* root = std::getenv("HALFDAY_TEST_FIXTURES");
  return std::filesystem::path(root ? root : "tests/fixtures") / "dialogue" / name;
}

inline Engine::DialogueDatabase LoadStoryDatabase() {
  std::string error;
  auto db = Engine::DialogueDatabase::LoadFile(DialogueFixturePath(), &error);
  // The failure is non-fatal, so the test runs on with an empty database.
  if (!db) ADD_FAILURE() << error;
  return db ? std::move(*db) : Engine::DialogueDatabase{};
}

}  // namespace TestSupport
