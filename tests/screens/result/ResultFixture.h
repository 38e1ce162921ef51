#pragma once
// The result screen as play opens it: the shipped templates pooled by the "UI" loader data, the
// screen opener, real Lua over the gameplay fixture database, the gameplay manager with its
// actor table and game state, the player status model and the save, on the virtual clock.
#include "app/GameStartup.h"
#include "content/fragments/UILoaderFragment.h"
#include "core/events/GamePlayEvents.h"
#include "core/pools/AssetToPoolManager.h"
#include "core/pools/ObjectPoolManager.h"
#include "engine/dialogue/DialogueDatabase.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"
#include "screens/result/CharacterUIContent.h"
#include "screens/result/GameResultController.h"
#include "story/flow/UIObserverEvent.h"
#include "story/state/GameState.h"
#include "story/state/PlayerStatusModel.h"
#include "tests/story/state/StoryFixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace ResultTests {

using namespace Halfday;

inline std::filesystem::path FixtureDatabase() {
  return std::filesystem::path(std::getenv("HALFDAY_TEST_FIXTURES")) / "story" / "gameplay" / "story.json";
}

// A copy of the fixture database in folder whose actors have these portrait names.
inline std::filesystem::path DatabaseWithPortraits(const std::filesystem::path& folder,
                                                   const std::map<std::string, std::string>& portraits) {
  nlohmann::json database = nlohmann::json::parse(std::ifstream(FixtureDatabase()));
  for (auto& actor : database["actors"])
    if (auto p = portraits.find(actor["name"].get<std::string>()); p != portraits.end()) actor["portrait"] = p->second;
  std::filesystem::create_directories(folder);
  auto path = folder / "story-with-portraits.json";
  std::ofstream(path) << database.dump();
  return path;
}

// What a scene is built with: the database, and a UI system over a null renderer (the sprite
// atlases need one; a test with a window of its own has its backend's).
struct SceneOptions {
  std::filesystem::path Database = FixtureDatabase();
  bool NullUI = false;
};

// A story value to write: an actor's field, an item's Amount, or a variable.
struct Value {
  enum Kind { Actor, Item, Variable } kind;
  std::string name, field;
  Engine::LuaValue value;
};

class ResultScene {
 public:
  explicit ResultScene(const std::filesystem::path& data, SceneOptions options = {})
      : Run(data, {"0", "1", "2", "3", "7", "11"}, HALFDAY_TEST_ASSETS_DIR) {
    if (options.NullUI) Ui = std::make_unique<Engine::UISystem>(Run.Runtime(), &Renderer);
    Game = std::make_unique<GameStartup>();
    auto init = Game->Content().Initialize();
    Until([&] { return init.IsDone(); });
    AssetToPoolManager::Instance();
    Pools = ObjectPoolManager::Instance();
    auto fragment = std::make_shared<UILoaderFragment>();
    auto start = fragment->Start();
    fragment.reset();
    Until([&] { return start.IsDone(); });

    std::string error;
    auto database = Engine::DialogueDatabase::LoadFile(options.Database, &error);
    EXPECT_TRUE(database) << error;
    Run.DialogueObject = Engine::GameObject::Create("DialogueManager2D(Clone)");
    Run.DialogueObject->AddComponent<Engine::DialogueManager>()->Open(std::move(*database));
    Engine::DialogueManager::Instance()->Start();
    Tick();
    GameDelegate::InvokeOnDialogueInit();
    Run.Save->SetSlotIndex(0);

    auto scene = Engine::GameObject::Create("GamePlay");
    scene->SetActive(false);
    Manager = scene->AddComponent<GamePlayManager>();
    Manager->ActorDictionary = {{1, "Main"}, {2, "Teyra"}, {3, "Volmarin"}, {4, "Ossic"}, {5, "Mireva"}, {6, "Daska"}};
    auto actors = scene->AddComponent<DialogueActorSO>();
    actors->ActorNames = {"Teyra", "Volmarin", "Ossic", "Main", "Mireva", "Daska"};
    Status = scene->AddComponent<PlayerStatusModel>();
    Status->_dialogueActorSO = actors;
    scene->AddComponent<UIObserverEvent>();
    scene->SetActive(true);
    Tick();
    Count(GamePlayEvents::OnResetTempData(), resets);
    Count(GamePlayEvents::OnOpenDaySelector(), maps);
    Count(GamePlayEvents::OnToMainMenu(), mainMenus);
  }
  ~ResultScene() {
    subscriptions.Clear();
    Run.Runtime().Shutdown();
    Game.reset();
    Ui.reset();
  }

  Engine::DialogueSystem& Ds() { return *Engine::DialogueManager::Instance(); }
  void Write(const std::vector<Value>& values) {
    for (const auto& v : values) {
      if (v.kind == Value::Actor) Ds().SetActorField(v.name, v.field, v.value);
      else if (v.kind == Value::Item) Ds().SetItemField(v.name, "Amount", v.value);
      else Ds().SetVariable(v.name, v.value);
    }
  }
  int Item(const std::string& name) { return Ds().GetItemField(name, "Amount").AsInt(); }

  // Publishes the scene's end as the story does and returns the opened screen's controller.
  Engine::Ref<GameResultController> Open() {
    GamePlayEvents::OnOpenGameResult().OnNext({});
    opened = Now();
    auto screen = Screen();
    return screen ? screen->GetComponent<GameResultController>() : nullptr;
  }
  // The live result screen under the UI root, if any.
  Engine::Ref<Engine::GameObject> Screen() const {
    for (auto& child : Pools->Root(RootName::UI)->Children())
      if (child->Name() == "GameResultCanvas" && !child->IsDestroyed() && child->ActiveSelf()) return child;
    return nullptr;
  }
  int OpenMaps() const {
    int n = 0;
    for (auto& child : Pools->Root(RootName::UI)->Children())
      if ((child->Name() == "UIDaySelector" || child->Name() == "UINightSelector") && !child->IsDestroyed() &&
          child->ActiveSelf())
        ++n;
    return n;
  }
  std::vector<Engine::Ref<CharacterUIContentController>> Cards() const {
    std::vector<Engine::Ref<CharacterUIContentController>> cards;
    auto screen = Screen();
    if (!screen) return cards;
    auto content = screen->GetComponent<UIGameResult>()->ContentTransform;
    for (auto& child : content->Owner().Children())
      if (auto card = child->GetComponent<CharacterUIContentController>(); card && !child->IsDestroyed())
        cards.push_back(card);
    return cards;
  }
  bool ResultState() const {
    auto& states = Manager->GameState->ActiveStates;
    return std::find(states.begin(), states.end(), ActiveStateEnum::Result) != states.end();
  }

  double Now() { return Run.Runtime().Time().Time; }
  void Tick(double dt = kFrame) { Run.Runtime().Tick(dt); }
  void For(double seconds, double dt = kFrame) {
    double end = Now() + seconds;
    while (Now() < end - 1e-9) Tick(dt);
  }
  template <typename P>
  bool Until(P done, double seconds = 20) {
    double end = Now() + seconds;
    while (!done() && Now() < end) Tick();
    return done();
  }

  static constexpr double kFrame = 1.0 / 100;
  TestSupport::StoryRun Run;
  Engine::NullRenderer Renderer{1280, 720};
  std::unique_ptr<Engine::UISystem> Ui;
  std::unique_ptr<GameStartup> Game;
  Engine::Ref<ObjectPoolManager> Pools;
  Engine::Ref<GamePlayManager> Manager;
  Engine::Ref<PlayerStatusModel> Status;
  // The moments each event was published at.
  std::vector<double> resets, maps, mainMenus;
  double opened = 0;
  Engine::DisposableList subscriptions;

 private:
  void Count(Engine::Subject<Engine::Unit>& subject, std::vector<double>& at) {
    subscriptions.Add(subject.Subscribe([this, &at](Engine::Unit) { at.push_back(Now()); }));
  }
};

}  // namespace ResultTests
