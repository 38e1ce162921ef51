/*
 * Builds a running gameplay scene for map tests and offers ways to change the story and read what
 * the map shows. The MapScene constructor loads content and templates, opens the dialogue
 * database, adds the gameplay managers and then writes a baseline story. A test writes its
 * differences with Write, opens the map with OpenMap and passes the result to the free functions
 * below. Those turn the rooms' state into one sorted line of text, so a whole map can be compared
 * with a single string.
 */
#pragma once
// The map as play opens it: the shipped templates pooled by the "UI" loader data, a dialogue
// system with real Lua on the gameplay fixture database, the gameplay scene's managers, a save
// slot, and the screen opener, on the virtual clock. Every character starts unlocked, unmet,
// found and free in both halves, in a room of its own; rows write what differs.
#include "app/GameStartup.h"
#include "content/fragments/UILoaderFragment.h"
#include "core/events/GamePlayEvents.h"
#include "core/pools/AssetToPoolManager.h"
#include "core/pools/ObjectPoolManager.h"
#include "engine/dialogue/DialogueDatabase.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"
#include "screens/map/MapNames.h"
#include "screens/map/UIDaySelectorController.h"
#include "screens/map/UIMapRoom.h"
#include "story/flow/UIObserverEvent.h"
#include "story/state/DialogueVariableManager.h"
#include "story/state/GameState.h"
#include "tests/story/state/StoryFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace MapTests {

// A story value: an actor's field, an item's Amount ("Sense"), or a variable when both are empty.
struct StoryValue {
  std::string Actor;
  std::string Field;
  Engine::LuaValue Is;
};

// A name added here also needs a room in the constructor's table, where a missing name throws.
inline const std::vector<std::string> kCharacters = {"Teyra", "Volmarin", "Ossic", "Daska", "Mireva", "Main"};

// Owns the running game and its data folder from construction to destruction, so one lives at a
// time within a test.
class MapScene {
 public:
  // withUi: a UI system over a null renderer, for what reads the sprite atlases.
  explicit MapScene(bool withOpener = true, bool withUi = false)
      : _data(TestSupport::StoryDataFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())),
        _run(Fresh(_data), {"0", "1", "2", "3", "7", "11"}, HALFDAY_TEST_ASSETS_DIR) {
    // The UI system is made before the content and the templates load, so it is there for whatever
    // they look up.
    if (withUi) _ui = std::make_unique<Engine::UISystem>(_run.Runtime(), &_renderer);
    _game = std::make_unique<Halfday::GameStartup>();
    auto init = _game->Content().Initialize();
    Run(init);
    Halfday::AssetToPoolManager::Instance();
    Pools = Halfday::ObjectPoolManager::Instance();
    auto fragment = std::make_shared<Halfday::UILoaderFragment>();
    auto start = fragment->Start();
    // The fragment is let go while its start is still pending, so the loading has to finish
    // without the caller holding it.
    fragment.reset();
    Run(start);

    std::string error;
    // HALFDAY_TEST_FIXTURES must be set in the environment, as there is no fallback folder here.
    auto database = Engine::DialogueDatabase::LoadFile(
        std::filesystem::path(std::getenv("HALFDAY_TEST_FIXTURES")) / "story" / "gameplay" / "story.json", &error);
    EXPECT_TRUE(database) << error;
    _run.DialogueObject = Engine::GameObject::Create("DialogueManager2D(Clone)");
    _run.DialogueObject->AddComponent<Engine::DialogueManager>()->Open(std::move(*database));
    Engine::DialogueManager::Instance()->Start();
    Tick();
    // Announced only after the dialogue system has been opened, started and given one frame.
    Halfday::GameDelegate::InvokeOnDialogueInit();
    _run.Save->SetSlotIndex(0);

    auto scene = Engine::GameObject::Create("GamePlay");
    // The object stays inactive while components are added, so that both managers are in place
    // when it is switched on.
    scene->SetActive(false);
    Variables = scene->AddComponent<Halfday::DialogueVariableManager>();
    Manager = scene->AddComponent<Halfday::GamePlayManager>();
    scene->SetActive(true);
    if (withOpener) Engine::GameObject::Create("UIObserverEvent")->AddComponent<Halfday::UIObserverEvent>();

    // Written after the managers are active, so these values replace what start-up left: day 5,
    // daytime, nothing forced, no Sense.
    Write({{"", "DayCount", 5}, {"", "IsDay", true}, {"", "ForceEvent", ""}, {"", "ForceEventDay", false},
           {"", "Sense", 0}});
    // No two characters share a room, so a room name in a result points to one character until a
    // test moves somebody.
    const std::map<std::string, std::string> rooms = {{"Teyra", "ClassRoom"}, {"Volmarin", "Rooftop"},
                                                      {"Ossic", "Garden"},    {"Daska", "DanceRoom"},
                                                      {"Mireva", "Schoolyard"}, {"Main", "ScienceRoom"}};
    for (const auto& name : kCharacters)
      Write({{name, "IsUnlocked", true}, {name, "IsFound", true}, {name, "IsDate", false}, {name, "DayLock", false},
             {name, "NightLock", false}, {name, "DayStack", 0}, {name, "NightStack", 0}, {name, "Room", rooms.at(name)}});
    Tick();  // the opener's first frame
  }
  ~MapScene() {
    // The pool reference is dropped before shutdown, and the UI system goes while the runtime it
    // was built on still exists. The folder is removed only once pending file writes are done.
    Pools.reset();
    _run.Runtime().Shutdown();
    _game.reset();
    _ui.reset();
    Engine::FileWriter::Shared().WaitIdle();
    std::filesystem::remove_all(_data);
  }
  MapScene(const MapScene&) = delete;
  MapScene& operator=(const MapScene&) = delete;

  Engine::DialogueSystem& Ds() { return *Engine::DialogueManager::Instance(); }
  Engine::Runtime& Runtime() { return _run.Runtime(); }
  void Tick(double dt = 1.0 / 60) { _run.Runtime().Tick(dt); }
  void Seconds(double s) {
    // Whole steps are run until s is reached, so the time is rounded up: 0.04 seconds takes three
    // ticks, or 0.05 seconds.
    for (double t = 0; t < s; t += 1.0 / 60) Tick();
  }
  template <typename T>
  void Run(const T& pending) {
    // At most 100 ticks of 0.02, or 2 virtual seconds. Something already done takes no tick.
    for (int i = 0; i < 100 && !pending.IsDone(); ++i) Tick(0.02);
    ASSERT_TRUE(pending.IsDone());
  }

  void Write(const std::vector<StoryValue>& values) {
    for (const auto& v : values) {
      // With no actor, the name "Sense" means the item, so a story variable of that name cannot be
      // written through here.
      if (v.Actor.empty() && v.Field == "Sense") Ds().SetItemField("Sense", "Amount", v.Is);
      else if (v.Actor.empty()) Ds().SetVariable(v.Field, v.Is);
      else Ds().SetActorField(v.Actor, v.Field, v.Is);
    }
  }
  int Variable(const std::string& name) { return Ds().GetVariable(name).AsInt(); }

  // The live map screens of that template.
  std::vector<Engine::Ref<Engine::GameObject>> Open(const std::string& key) const {
    std::vector<Engine::Ref<Engine::GameObject>> out;
    // Only the screen's own switch is looked at, not its parents'.
    for (auto& child : Pools->Root(Halfday::RootName::UI)->Children())
      if (child->Name() == key && child->ActiveSelf() && !child->IsDestroyed()) out.push_back(child);
    return out;
  }
  // The map the story opens now, after its first frame (rooms set up).
  Engine::Ref<Engine::GameObject> OpenMap() {
    // This publishes the event and opens nothing itself, so something has to be listening, such as
    // the opener added by withOpener.
    Halfday::GamePlayEvents::OnOpenDaySelector().OnNext({});
    Tick();
    auto day = Open("UIDaySelector"), night = Open("UINightSelector");
    // Either the day or the night map may open, but not both. With neither, the failure is
    // recorded and the result is null.
    EXPECT_EQ(day.size() + night.size(), 1u);
    return day.empty() ? (night.empty() ? nullptr : night.front()) : day.front();
  }

  bool HasState(Halfday::ActiveStateEnum state) const {
    auto& states = Manager->GameState->ActiveStates;
    return std::find(states.begin(), states.end(), state) != states.end();
  }

  Engine::Ref<Halfday::ObjectPoolManager> Pools;
  Engine::Ref<Halfday::DialogueVariableManager> Variables;
  Engine::Ref<Halfday::GamePlayManager> Manager;

 private:
  static const std::filesystem::path& Fresh(const std::filesystem::path& data) {
    // Runs inside the initializer list, so the folder is empty before the story run built on it
    // starts. This relies on _data being declared before _run.
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    return data;
  }
  std::filesystem::path _data;
  TestSupport::StoryRun _run;
  std::unique_ptr<Halfday::GameStartup> _game;
  Engine::NullRenderer _renderer;
  // Declared after the renderer it points to, so it is destroyed before it.
  std::unique_ptr<Engine::UISystem> _ui;
};

inline std::string Joined(const std::set<std::string>& names) {
  std::string joined;
  // The set sorts the names and drops duplicates, so the text does not depend on the order of the
  // rooms. "B" and "A" give "A B"; an empty set gives an empty string.
  for (auto& s : names) joined += (joined.empty() ? "" : " ") + s;
  return joined;
}

// The rooms of a map and what they show.
inline std::vector<Engine::Ref<Halfday::UIMapRoom>> Rooms(const Engine::GameObject& map) {
  std::vector<Engine::Ref<Halfday::UIMapRoom>> rooms;
  // A std::function, because the lambda has to call itself. The walk includes the map object and
  // hidden children, parents before children.
  std::function<void(const Engine::GameObject&)> walk = [&](const Engine::GameObject& o) {
    if (auto room = o.GetComponent<Halfday::UIMapRoom>()) rooms.push_back(room);
    for (auto& child : o.Children()) walk(*child);
  };
  walk(map);
  return rooms;
}
inline Engine::Ref<Halfday::UIMapRoom> Room(const Engine::GameObject& map, const std::string& roomName) {
  // Null when no room has that name; the first in walk order wins.
  for (auto& room : Rooms(map))
    if (room->RoomName() == roomName) return room;
  return nullptr;
}

// The button of that character in that room.
inline Engine::Ref<Engine::Button> ButtonOf(const Engine::GameObject& map, const std::string& room,
                                            const std::string& who) {
  auto r = Room(map, room);
  if (!r) return nullptr;
  // Characters and buttons are parallel lists: the same index means the same person. The returned
  // button may be null or hidden.
  for (std::size_t i = 0; i < r->_characters.size(); ++i)
    if (Halfday::MapNames::Of(r->_characters[i]) == who) return r->_roomButtons[i];
  return nullptr;
}

// "Room:Character" for each button a player can press (shown and enabled), sorted.
inline std::string PressableButtons(const Engine::GameObject& map) {
  std::set<std::string> out;
  for (auto& room : Rooms(map))
    for (std::size_t i = 0; i < room->_roomButtons.size(); ++i) {
      auto& button = room->_roomButtons[i];
      // A slot may have no button, so null is tested first. Teyra pressable in ClassRoom and Ossic
      // in Garden give "ClassRoom:Teyra Garden:Ossic".
      if (button && button->IsActiveAndEnabled())
        out.insert(room->RoomName() + ":" + std::string(Halfday::MapNames::Of(room->_characters[i])));
    }
  return Joined(out);
}
// "Room:Character" for each picture faded in (alpha above 0.99, visible), sorted.
inline std::string ShownPictures(const Engine::GameObject& map) {
  std::set<std::string> out;
  for (auto& room : Rooms(map))
    for (std::size_t i = 0; i < room->_imageCharacters.size(); ++i) {
      auto& picture = room->_imageCharacters[i];
      // The threshold accepts a finished fade despite float rounding and leaves out one still
      // under way. The picture's parents must be active too, since alpha alone says nothing about
      // a hidden room.
      if (picture && picture->Owner().ActiveInHierarchy() && picture->GetColor().a > 0.99f)
        out.insert(room->RoomName() + ":" + std::string(Halfday::MapNames::Of(room->_characters[i])));
    }
  return Joined(out);
}
inline std::string LitRooms(const Engine::GameObject& map) {
  std::set<std::string> out;
  for (auto& room : Rooms(map))
    if (room->IsActive()) out.insert(room->RoomName());
  return Joined(out);
}

}  // namespace MapTests
