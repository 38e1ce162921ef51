#pragma once
// The gameplay scene as the game places it, on real Lua and real content: the story state of
// StoryRun, a content system, the built-in resources and the asset loader on the fixture assets
// of tests/fixtures/story/gameplay, the dialogue system on its database, and the scene's
// managers (variables, gameplay manager with its game state, player status model) and, on an
// object of its own, GameDialog.
#include "content/loader/AssetLoaderHandle.h"
#include "core/events/GamePlayEvents.h"
#include "core/events/SoundEvents.h"
#include "core/pools/AssetToPoolManager.h"
#include "core/pools/ObjectPoolManager.h"
#include "engine/content/BuiltinResources.h"
#include "engine/content/ContentSystem.h"
#include "engine/dialogue/DialogueDatabase.h"
#include "engine/dialogue/StoreSaveData.h"
#include "story/flow/GameDialog.h"
#include "story/state/DialogueVariableManager.h"
#include "story/state/GameState.h"
#include "story/state/PlayerStatusModel.h"

#include "tests/story/state/StoryFixture.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

inline std::filesystem::path GameplayFixtures() {
  return std::filesystem::path(std::getenv("HALFDAY_TEST_FIXTURES")) / "story" / "gameplay";
}

// A story value: an actor's field, or a variable when the actor is empty.
struct StoryValue {
  std::string Actor;
  std::string Field;
  Engine::LuaValue Is;
};

class GameplayScene {
 public:
  explicit GameplayScene(const std::filesystem::path& data)
      : Run(data, {"0", "1", "2", "3", "7", "11"}, GameplayFixtures() / "assets") {
    content = std::make_unique<Engine::Content::ContentSystem>();
    resources = std::make_unique<Engine::Content::BuiltinResources>();
    auto init = content->Initialize();
    for (int i = 0; i < 20 && !init.IsDone(); ++i) Run.Runtime().Tick();
    EXPECT_TRUE(init.IsDone() && init.Result());
    Loader = Halfday::AssetLoaderHandle::Instance();
    Halfday::AssetToPoolManager::Instance();
    Pools = Halfday::ObjectPoolManager::Instance();

    std::string error;
    auto database = Engine::DialogueDatabase::LoadFile(GameplayFixtures() / "story.json", &error);
    EXPECT_TRUE(database) << error;
    Run.DialogueObject = Engine::GameObject::Create("DialogueManager2D(Clone)");
    Run.DialogueObject->AddComponent<Engine::DialogueManager>()->Open(std::move(*database));
    Engine::DialogueManager::Instance()->Start();
    Run.Runtime().Tick();
    Halfday::GameDelegate::InvokeOnDialogueInit();
    Run.Save->SetSlotIndex(0);

    auto scene = Engine::GameObject::Create("GamePlay");
    scene->SetActive(false);
    Variables = scene->AddComponent<Halfday::DialogueVariableManager>();
    Manager = scene->AddComponent<Halfday::GamePlayManager>();
    Actors = scene->AddComponent<Halfday::DialogueActorSO>();
    Actors->ActorNames = {"Teyra", "Volmarin", "Ossic", "Main", "Mireva", "Daska"};
    Status = scene->AddComponent<Halfday::PlayerStatusModel>();
    Status->_dialogueActorSO = Actors;
    scene->SetActive(true);
    Scene = scene;
    Dialog = Engine::GameObject::Create("GameDialog")->AddComponent<Halfday::GameDialog>();
  }
  ~GameplayScene() {
    Run.Runtime().Shutdown();
    resources.reset();
    content.reset();
  }

  Engine::DialogueSystem& Ds() { return *Engine::DialogueManager::Instance(); }
  void Write(const std::vector<StoryValue>& values) {
    for (const auto& v : values) {
      if (v.Actor.empty()) Ds().SetVariable(v.Field, v.Is);
      else Ds().SetActorField(v.Actor, v.Field, v.Is);
    }
  }
  void Expect(const std::vector<StoryValue>& values, const std::string& row) {
    for (const auto& v : values) {
      Engine::LuaValue now = v.Actor.empty() ? Ds().GetVariable(v.Field) : Ds().GetActorField(v.Actor, v.Field);
      EXPECT_EQ(now, v.Is) << row << ": " << v.Actor << "." << v.Field << " is " << now.AsText();
    }
  }
  // The story values saved in the current slot, or nullopt.
  std::optional<Engine::StoreValues> SavedStore() {
    auto game = Run.Save->Storer().Retrieve(Run.Save->CurrentSlotIndex());
    if (!game) return std::nullopt;
    const auto* record = game->Find("DialogueManager2D(Clone)");
    if (!record) return std::nullopt;
    std::string error;
    return Engine::StoreSaveData::Parse(record->Data, &error);
  }
  // Frames of dt until the predicate holds (at most n frames); whether it held.
  template <typename P>
  bool TickUntil(P predicate, int n = 400, double dt = 1.0 / 60) {
    for (int i = 0; i < n && !predicate(); ++i) Run.Runtime().Tick(dt);
    return predicate();
  }
  // Past the binding's 0.5 s and its two waits.
  void Settle() {
    for (int i = 0; i < 40; ++i) Run.Runtime().Tick(1.0 / 60);
  }

  StoryRun Run;
  std::unique_ptr<Engine::Content::ContentSystem> content;
  std::unique_ptr<Engine::Content::BuiltinResources> resources;
  Engine::Ref<Halfday::AssetLoaderHandle> Loader;
  Engine::Ref<Halfday::ObjectPoolManager> Pools;
  Engine::Ref<Engine::GameObject> Scene;
  Engine::Ref<Halfday::DialogueVariableManager> Variables;
  Engine::Ref<Halfday::GamePlayManager> Manager;
  Engine::Ref<Halfday::DialogueActorSO> Actors;
  Engine::Ref<Halfday::PlayerStatusModel> Status;
  Engine::Ref<Halfday::GameDialog> Dialog;
};

}  // namespace TestSupport
