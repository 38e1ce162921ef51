/*
 * Gives the physics tests a running engine, a log capture and helpers that load a scene from JSON
 * text and look objects up by name. A test calls Load first and passes the scene it returns to
 * Find.
 */
#pragma once
// A runtime with the physics components registered and a scene loaded from scene data.
#include "engine/kernel/Runtime.h"
#include "engine/kernel/Scene.h"
#include "engine/kernel/SceneData.h"
#include "engine/physics/Colliders.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace TestSupport {

struct PhysicsTest : ::testing::Test {
  // Declared before the runtime, so it is built first and destroyed last and can hear messages
  // from startup and teardown.
  LogCapture log;
  Engine::Runtime runtime;

  PhysicsTest() { Engine::RegisterPhysicsComponents(); }

  Engine::Scene& Load(const char* sceneText) {
    auto handle = Engine::LoadSceneFromData("Physics", nlohmann::json::parse(sceneText), Engine::LoadSceneMode::Single,
                                            "Physics.json");
    // ASSERT is no choice here, because it needs a function returning void.
    EXPECT_TRUE(handle.IsValid()) << "the fixture scene was refused";
    return *handle.Get();
  }

  // Searches depth first, parents before children; the first match wins, and null means no match.
  static Engine::Ref<Engine::GameObject> Find(Engine::Scene& scene, const std::string& name) {
    for (auto& root : scene.RootObjects())
      if (auto found = FindBelow(root, name)) return found;
    return nullptr;
  }

 private:
  static Engine::Ref<Engine::GameObject> FindBelow(const Engine::Ref<Engine::GameObject>& o, const std::string& name) {
    if (o->Name() == name) return o;
    for (auto& child : o->Children())
      if (auto found = FindBelow(child, name)) return found;
    return nullptr;
  }
};

}  // namespace TestSupport
