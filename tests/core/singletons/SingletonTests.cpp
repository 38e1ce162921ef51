/*
 * Checks how managers are looked up: one kind is made once and kept across scene loads, another
 * goes with its scene, and a plain object is built on first use. The tests place managers in
 * scenes as detached objects, ask for them with Instance(), and count constructions and Init runs
 * to tell a found object from a made one. Destruction asked for by a test shows only after a
 * Tick(). Counts in static fields outlive a single test, unlike the runtime.
 */
#include "core/singletons/MonoInstance.h"
#include "core/singletons/MonoSingleton.h"
#include "core/singletons/Singleton.h"
#include "core/utils/DontDestroyOnLoad.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Engine;

namespace {

// Each manager counts its set-ups and asks for its own instance from Init, as managers that
// subscribe through their own singleton do.
class GlobalManager : public Halfday::MonoSingleton<GlobalManager> {
  HALFDAY_COMPONENT(GlobalManager, "Tests::GlobalManager")
 public:
  int inits = 0;
  GlobalManager* seenInInit = nullptr;  // not a Ref: it would keep itself alive
  static inline int created = 0;
  // Runs even for a component on an inactive object, so created counts the objects built while
  // inits counts set-ups.
  GlobalManager() { ++created; }

 protected:
  void Init() override {
    MonoSingleton::Init();
    ++inits;
    // The lookup runs while Init is still on the stack. It must already find this object,
    // otherwise it would build another one and created would pass 1.
    seenInInit = Instance().get();
  }
};

class SceneManagerOfSet : public Halfday::MonoInstance<SceneManagerOfSet> {
  HALFDAY_COMPONENT(SceneManagerOfSet, "Tests::SceneManagerOfSet")
 public:
  int inits = 0;
  SceneManagerOfSet* seenInInit = nullptr;

 protected:
  void Init() override {
    MonoInstance::Init();
    ++inits;
    seenInInit = Instance().get();
  }
};

// A manager that does not look itself up, so nothing asks for it until a test does.
class QuietManager : public Halfday::MonoInstance<QuietManager> {
  HALFDAY_COMPONENT(QuietManager, "Tests::QuietManager")
 public:
  int inits = 0;

 protected:
  void Init() override { ++inits; }
};

// A child component that records whether it woke.
class Marker : public Component {
  HALFDAY_COMPONENT(Marker, "Tests::Marker")
 public:
  bool woke = false;

 protected:
  void Wake() override { woke = true; }
};

struct SingletonTest : ::testing::Test {
  TestSupport::LogCapture log;
  // Declared after log, so it is destroyed first and the capture outlives it.
  Runtime runtime;

  // The count is static and carries over from test to test; without the reset the exact values
  // checked below would depend on test order.
  void SetUp() override { GlobalManager::created = 0; }

  // Loads a scene built from detached objects, as scene data does.
  SceneHandle Load(const std::string& name, LoadSceneMode mode,
                   const std::function<std::vector<Ref<GameObject>>()>& build) {
    // build runs inside the load callback, so the constructors run as part of the load. Tests read
    // the scene's roots straight after Load returns, with no Tick between.
    return runtime.Scenes().LoadScene(name, mode, [&](Scene& scene) {
      runtime.Scenes().AddRoots(scene, build());
      return true;
    });
  }
  template <typename T>
  static Ref<GameObject> Placed(const std::string& name, bool active = true) {
    auto o = GameObject::CreateDetached(name);
    // The flag is set before the component is added, so an inactive object never passes through an
    // active state in which T could wake.
    o->SetActive(active);
    o->AddComponent<T>();
    return o;
  }
};

TEST_F(SingletonTest, EmptyScenesMakeOneKeptObjectWhoseInitRanAndFoundItself) {
  Load("Menu", LoadSceneMode::Single, [] { return std::vector<Ref<GameObject>>{}; });

  auto manager = GlobalManager::Instance();
  ASSERT_TRUE(Alive(manager));
  EXPECT_EQ(manager->Owner().Name(), "(MonoSingleton) Tests::GlobalManager");
  EXPECT_EQ(manager->inits, 1);
  EXPECT_EQ(manager->seenInInit, manager.get());  // the re-entrant lookup from Init
  EXPECT_EQ(GlobalManager::created, 1);
  EXPECT_EQ(runtime.Scenes().CountAll<GlobalManager>(), 1);
  EXPECT_EQ(GlobalManager::Instance(), manager);
  EXPECT_TRUE(manager->Owner().GetScene()->IsKeepAlive());

  // A Single load of another scene is what would take an unkept manager away; created staying at 1
  // shows that the lookup did not quietly rebuild it.
  Load("Other", LoadSceneMode::Single, [] { return std::vector<Ref<GameObject>>{}; });
  EXPECT_TRUE(Alive(manager));
  EXPECT_EQ(GlobalManager::Instance(), manager);
  EXPECT_EQ(GlobalManager::created, 1);
}

TEST_F(SingletonTest, EmptyScenesMakeAMonoInstanceThatGoesWithItsScene) {
  Load("Play", LoadSceneMode::Single, [] { return std::vector<Ref<GameObject>>{}; });
  EXPECT_FALSE(SceneManagerOfSet::HasInstance());

  auto manager = SceneManagerOfSet::Instance();
  ASSERT_TRUE(Alive(manager));
  EXPECT_EQ(manager->Owner().Name(), "(MonoInstance) Tests::SceneManagerOfSet");
  EXPECT_EQ(manager->inits, 1);
  EXPECT_EQ(manager->seenInInit, manager.get());
  EXPECT_EQ(manager->Owner().GetScene()->Name(), "Play");
  EXPECT_TRUE(SceneManagerOfSet::HasInstance());

  Load("Result", LoadSceneMode::Single, [] { return std::vector<Ref<GameObject>>{}; });
  EXPECT_FALSE(Alive(manager));
  EXPECT_FALSE(SceneManagerOfSet::HasInstance());
  auto next = SceneManagerOfSet::Instance();
  // manager still holds a reference to the old object, so the new one cannot reuse its address and
  // compare equal by chance.
  EXPECT_NE(next, manager);
  EXPECT_EQ(next->Owner().GetScene()->Name(), "Result");
}

// The engine's equality for MonoSingleton, the plain reference test for MonoInstance.
TEST_F(SingletonTest, AfterDisposeTheLookupFindsALivePlacedCopyThenMakesANewOne) {
  auto made = GlobalManager::Instance();
  Load("Start", LoadSceneMode::Single, [] { return std::vector{Placed<GlobalManager>("Placed")}; });
  auto placed = runtime.Scenes().FindScene("Start").Get()->RootObjects()[0]->GetComponent<GlobalManager>();
  EXPECT_EQ(placed->inits, 1);  // a scene-placed manager sets itself up when it wakes
  EXPECT_EQ(GlobalManager::Instance(), made);

  made->Dispose();
  EXPECT_EQ(GlobalManager::Instance(), made);  // destruction takes effect at the end of the frame
  runtime.Tick();
  EXPECT_EQ(GlobalManager::Instance(), placed);
  EXPECT_FALSE(placed->Owner().GetScene()->IsKeepAlive());  // a found manager is not kept by the lookup

  placed->Dispose();
  runtime.Tick();
  auto fresh = GlobalManager::Instance();
  EXPECT_NE(fresh, placed);
  EXPECT_NE(fresh, made);
  EXPECT_EQ(fresh->Owner().Name(), "(MonoSingleton) Tests::GlobalManager");
  // made, placed and fresh account for the three; no lookup built one more.
  EXPECT_EQ(GlobalManager::created, 3);
}

TEST_F(SingletonTest, DestroyingASecondMonoInstanceCopyClearsTheStoredOneUntilTheNextSearch) {
  Load("Play", LoadSceneMode::Single,
       [] { return std::vector{Placed<QuietManager>("First"), Placed<QuietManager>("Second")}; });
  auto roots = runtime.Scenes().FindScene("Play").Get()->RootObjects();
  auto first = roots[0]->GetComponent<QuietManager>();
  auto second = roots[1]->GetComponent<QuietManager>();
  EXPECT_EQ(first->inits, 1);
  EXPECT_EQ(second->inits, 1);  // both copies set themselves up

  EXPECT_FALSE(QuietManager::HasInstance());  // placed, but nobody asked yet
  EXPECT_EQ(QuietManager::Instance(), first);
  EXPECT_TRUE(QuietManager::HasInstance());

  GameObject::Destroy(roots[1]);
  runtime.Tick();
  // First was the stored one and is still alive, yet the destruction of Second emptied the stored
  // reference. The next Instance() searches again, finds First and builds nothing, so the count
  // ends at 1.
  EXPECT_FALSE(QuietManager::HasInstance());
  EXPECT_EQ(QuietManager::Instance(), first);
  EXPECT_EQ(runtime.Scenes().CountAll<QuietManager>(), 1);
}

TEST_F(SingletonTest, APlacedCopyOnAnInactiveRootIsNotFound) {
  Load("Start", LoadSceneMode::Single, [] { return std::vector{Placed<GlobalManager>("Asleep", false)}; });
  auto asleep = runtime.Scenes().FindScene("Start").Get()->RootObjects()[0]->GetComponent<GlobalManager>();

  auto manager = GlobalManager::Instance();
  EXPECT_NE(manager, asleep);
  EXPECT_EQ(manager->Owner().Name(), "(MonoSingleton) Tests::GlobalManager");
  // asleep was constructed but never woke, and a placed manager's Init comes with waking, so
  // created is 2 while only one copy is set up.
  EXPECT_EQ(asleep->inits, 0);
  EXPECT_EQ(GlobalManager::created, 2);
}

TEST_F(SingletonTest, ReloadingTheStartSceneLeavesTheKeptManagerAlone) {
  // Called once for each load, so the second load brings in a wholly new tree. The Marker sits on
  // a child to show whether waking reached below the root.
  auto center = [] {
    auto o = GameObject::CreateDetached("Center");
    o->AddComponent<GlobalManager>();
    o->AddComponent<Halfday::DontDestroyOnLoad>();
    GameObject::CreateDetached("Holder")->SetParent(o);
    o->Children()[0]->AddComponent<Marker>();
    return std::vector{o};
  };
  Load("Starter", LoadSceneMode::Single, center);
  runtime.Tick();  // the keep-alive mark is set on the first frame
  auto kept = GlobalManager::Instance();
  ASSERT_TRUE(kept->Owner().GetScene()->IsKeepAlive());

  Load("Starter", LoadSceneMode::Single, center);
  auto copy = runtime.Scenes().FindScene("Starter").Get()->RootObjects()[0];
  // The second copy is turned away before it wakes: neither its manager's Init nor the child's
  // Wake runs.
  EXPECT_EQ(copy->GetComponent<GlobalManager>()->inits, 0);
  EXPECT_FALSE(copy->Children()[0]->GetComponent<Marker>()->woke);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "already kept"));
  runtime.Tick();
  EXPECT_TRUE(copy->IsDestroyed());
  EXPECT_EQ(kept->inits, 1);
  EXPECT_EQ(GlobalManager::Instance(), kept);
  EXPECT_EQ(runtime.Scenes().CountAll<GlobalManager>(), 1);
}

TEST_F(SingletonTest, ALookupMadeCopyDoesNotDisplaceAPlacedKeepAliveManager) {
  auto made = GlobalManager::Instance();  // asked for before the start scene placed its own
  Load("Starter", LoadSceneMode::Single, [] {
    auto o = Placed<GlobalManager>("Center");
    o->AddComponent<Halfday::DontDestroyOnLoad>();
    return std::vector{o};
  });
  auto placed = runtime.Scenes().FindScene("Starter").Get()->RootObjects()[0]->GetComponent<GlobalManager>();
  runtime.Tick();
  EXPECT_EQ(placed->inits, 1);
  EXPECT_TRUE(Alive(placed));
  EXPECT_TRUE(placed->Owner().GetScene()->IsKeepAlive());
  // Both managers stay alive here: the placed one is kept by its own component, while lookups go
  // on returning the one stored first.
  EXPECT_EQ(GlobalManager::Instance(), made);
}

TEST_F(SingletonTest, EachClosedTypeHasItsOwnInstance) {
  auto global = GlobalManager::Instance();
  auto local = SceneManagerOfSet::Instance();
  // The two pointer types are unrelated, so both are cast to their common base to be comparable.
  EXPECT_NE(static_cast<Component*>(global.get()), static_cast<Component*>(local.get()));
  EXPECT_EQ(GlobalManager::Instance(), global);
  EXPECT_EQ(SceneManagerOfSet::Instance(), local);
}

struct Plain {
  static inline int constructed = 0;
  Plain() { ++constructed; }
};

TEST(PlainSingleton, IsMadeOnceOnFirstUse) {
  // Nothing resets this count, so the check holds only while no earlier code in the process has
  // made a Plain.
  EXPECT_EQ(Plain::constructed, 0);
  Plain& a = Halfday::Singleton<Plain>::Instance();
  Plain& b = Halfday::Singleton<Plain>::Instance();
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(Plain::constructed, 1);
}

}  // namespace
