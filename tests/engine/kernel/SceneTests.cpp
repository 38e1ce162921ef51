/*
 * Checks how scenes are loaded, swapped, searched and unloaded, and which scene an object ends up
 * in. The Load helper builds a scene in code: its callback makes detached objects with probes and
 * hands them over as roots. The shared journal then shows the order in which old scenes go and new
 * ones wake, and the search tests use the probes' labels to tell which object was found first.
 * Objects marked to be kept live in a scene of their own and outlast a Single load.
 */
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "tests/engine/kernel/Probe.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;
using TestSupport::Journal;
using TestSupport::Probe;

namespace {

struct SceneTest : ::testing::Test {
  TestSupport::LogCapture log;
  Journal journal;
  Runtime runtime;

  // Set up before attaching, because an active object wakes the probe inside AttachComponent.
  Ref<Probe> AddProbe(const Ref<GameObject>& o, const std::string& label) {
    auto p = std::make_shared<Probe>();
    p->label = label;
    p->journal = &journal;
    o->AttachComponent(p);
    return p;
  }

  // A scene with one root per label, each with a probe.
  SceneHandle Load(const std::string& name, LoadSceneMode mode, std::vector<std::string> labels) {
    return runtime.Scenes().LoadScene(name, mode, [&](Scene& scene) {
      std::vector<Ref<GameObject>> roots;
      for (auto& label : labels) {
        // Made detached so that AddRoots can place it in the scene being built; a plain Create
        // would put it in the active scene.
        auto o = GameObject::CreateDetached(label);
        auto p = std::make_shared<Probe>();
        p->label = label;
        p->journal = &journal;
        o->AttachComponent(p);
        roots.push_back(o);
      }
      runtime.Scenes().AddRoots(scene, roots);
      return true;
    });
  }
};

TEST_F(SceneTest, SingleLoadDisablesEveryObjectBeforeDestroyingAndKeepsKeptObjects) {
  auto a = Load("A", LoadSceneMode::Single, {"a1", "a2"});
  auto b = Load("B", LoadSceneMode::Additive, {"b1"});
  auto kept = GameObject::Create("kept");
  AddProbe(kept, "k");
  runtime.Scenes().KeepAlive(kept);
  runtime.Tick();
  journal.clear();

  auto c = Load("C", LoadSceneMode::Single, {"c1"});
  // Disable runs through both old scenes before the first destroy, so during a disable callback
  // none of their objects is gone yet. The new root wakes last, and the kept probe has no entry at
  // all.
  EXPECT_EQ(journal, (Journal{"a1:disable", "a2:disable", "b1:disable", "a1:destroy", "a2:destroy", "b1:destroy",
                              "c1:wake", "c1:enable"}));
  EXPECT_FALSE(a.IsValid());
  EXPECT_FALSE(b.IsValid());
  EXPECT_TRUE(c.IsValid());
  EXPECT_EQ(runtime.Scenes().ActiveScene(), c);
  EXPECT_TRUE(Alive(kept));
  EXPECT_EQ(kept->GetScene(), &runtime.Scenes().KeepAliveScene());
}

TEST_F(SceneTest, AdditiveLoadKeepsTheActiveSceneAndObjectsGoToTheActiveScene) {
  // No labels means a scene without roots, which is enough to see where new objects go.
  auto a = Load("A", LoadSceneMode::Single, {});
  auto b = Load("B", LoadSceneMode::Additive, {});
  EXPECT_EQ(runtime.Scenes().ActiveScene(), a);
  auto o = GameObject::Create("made");
  EXPECT_EQ(o->GetScene(), a.Get());
  runtime.Scenes().SetActiveScene(b);
  EXPECT_EQ(GameObject::Create("made2")->GetScene(), b.Get());
  // Unloading the active scene hands that role to the one still loaded.
  runtime.Scenes().UnloadScene(b);
  EXPECT_EQ(runtime.Scenes().ActiveScene(), a);
}

TEST_F(SceneTest, OnlyRootsCanBeKeptAlive) {
  auto root = GameObject::Create("root");
  auto child = GameObject::Create("child", root);
  // Refused with a warning, and the child stays in the scene it was in.
  runtime.Scenes().KeepAlive(child);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "'child' is a child"));
  EXPECT_NE(child->GetScene(), &runtime.Scenes().KeepAliveScene());
}

TEST_F(SceneTest, RootActivationSwitchesEachRootInOrder) {
  auto a = Load("A", LoadSceneMode::Single, {"r1", "r2"});
  journal.clear();
  a.Get()->SetRootsActive(false);
  EXPECT_EQ(journal, (Journal{"r1:disable", "r2:disable"}));
  a.Get()->SetRootsActive(true);
  // Switching the roots back on sends enable but no second wake.
  EXPECT_EQ(journal, (Journal{"r1:disable", "r2:disable", "r1:enable", "r2:enable"}));
}

TEST_F(SceneTest, SearchSkipsInactiveRootsAndVisitsKeptObjectsFirst) {
  auto a = Load("A", LoadSceneMode::Single, {"first", "second"});
  auto& roots = a.Get()->RootObjects();
  // An inactive root is passed over by both the search and the count, which leaves one probe.
  roots[0]->SetActive(false);
  EXPECT_EQ(runtime.Scenes().FindFirst<Probe>()->label, "second");
  EXPECT_EQ(runtime.Scenes().CountAll<Probe>(), 1);

  auto kept = GameObject::Create("kept");
  AddProbe(kept, "kept");
  runtime.Scenes().KeepAlive(kept);
  // Found first although it was made last, because the scene of kept objects is searched before
  // the others.
  EXPECT_EQ(runtime.Scenes().FindFirst<Probe>()->label, "kept");
  EXPECT_EQ(runtime.Scenes().CountAll<Probe>(), 2);

  // Depth-first within a root, before the next root.
  auto deep = GameObject::Create("deep", roots[1]);
  AddProbe(deep, "deep");
  kept->SetActive(false);
  // Both kept and the first root are off now. The second root's own probe comes before the one on
  // its child.
  EXPECT_EQ(runtime.Scenes().FindFirst<Probe>()->label, "second");
  // Takes the deep child along with the root. The probes left sit on inactive objects, so the
  // search gives null.
  GameObject::DestroyImmediate(roots[1]->GetComponent<Probe>()->OwnerRef());
  EXPECT_EQ(runtime.Scenes().FindFirst<Probe>(), nullptr);
}

TEST_F(SceneTest, FailedBuildLeavesNoScene) {
  auto before = runtime.Scenes().LoadedScenes().size();
  auto h = runtime.Scenes().LoadScene("Broken", LoadSceneMode::Additive, [](Scene&) -> bool {
    // The exception does not leave LoadScene: the caller gets an invalid handle, and the text goes
    // to the log with the scene's name.
    throw std::runtime_error("no such data");
  });
  EXPECT_FALSE(h.IsValid());
  EXPECT_EQ(runtime.Scenes().LoadedScenes().size(), before);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Loading scene 'Broken' failed: no such data"));
}

}  // namespace
