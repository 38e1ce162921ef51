// The map's list of rooms, as a scene-data binding starts it: one pooled entry per actor of the
// gameplay manager's table, its button usable when that actor can be picked in the half, its
// room's name and picture; a second listing replaces the first; a missing picture or entry
// template is named and the map stays usable.
#include "engine/kernel/ComponentRegistry.h"
#include "screens/map/UIContentRoom.h"
#include "screens/map/UIDaySelector.h"
#include "tests/screens/map/MapFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halfday;
using Engine::LogLevel;
using MapTests::MapScene;

namespace {

// The order matters: the expected lists below name the entries in the order of this table.
const std::vector<std::pair<int, std::string>> kActorTable = {{1, "Main"},   {2, "Teyra"},  {3, "Volmarin"},
                                                              {4, "Ossic"}, {5, "Mireva"}, {6, "Daska"}};

// What the scene data's binding does: the selector's "UpdateUIContent" operation.
void UpdateUIContent(const Engine::GameObject& map) {
  auto controller = map.GetComponent<UIDaySelectorController>();
  ASSERT_TRUE(controller);
  // The operation is looked up by type and then by name, as a binding would reach it, so a lost
  // registration or a changed name fails here although the method itself still exists.
  const auto* type = Engine::ComponentRegistry::Global().Find(typeid(UIDaySelectorController));
  ASSERT_TRUE(type);
  const auto* operation = type->FindOperation("UpdateUIContent");
  ASSERT_TRUE(operation);
  operation->Invoke(*controller);
}

std::vector<Engine::Ref<Engine::GameObject>> Entries(const Engine::GameObject& map) {
  std::vector<Engine::Ref<Engine::GameObject>> entries;
  // Entries hang under the selector's ContentHolder. Replaced ones may still be among its children
  // after they are destroyed, so they are left out.
  for (auto& child : map.GetComponent<UIDaySelector>()->ContentHolder->Owner().Children())
    if (!child->IsDestroyed()) entries.push_back(child);
  return entries;
}

// "Actor:Room" for each entry in order, with "!" after the actor when its button is not
// interactable; the template each came from must match the half.
std::string Listed(const Engine::GameObject& map, const std::string& templateName) {
  std::string out;
  for (auto& entry : Entries(map)) {
    // A wrong template is reported without stopping, so the list is still built and compared.
    EXPECT_EQ(entry->Name(), templateName);
    auto controller = entry->GetComponent<UIContentRoomController>();
    auto view = entry->GetComponent<UIContentRoom>();
    // This text equals none of the expected lists, so the caller's comparison fails and shows the
    // cause instead of reading a null component.
    if (!controller || !view) return "an entry without its components";
    // A second entry for Teyra in ClassRoom with an unusable button adds " Teyra!:ClassRoom"; only
    // the first entry goes without the leading space.
    out += (out.empty() ? "" : " ") + controller->_actorName + (view->SelectButton->Interactable() ? "" : "!") + ":" +
           view->_roomTxt->GetText();
  }
  return out;
}

TEST(MapRoomListTest, EachActorIsListedWithItsRoomAndAButtonUsableWhenItCanBePickedInTheHalf) {
  struct Row {
    std::string Name;
    std::vector<MapTests::StoryValue> Story;
    std::string Listed;
  };
  // Each row writes only what differs from the fixture. Daska is usable on the free day although
  // her room on the map is dark below Sense 50: the list goes by locks and being found. In the day
  // row Ossic stays usable while not found, and in the night row the same value blocks him. With
  // the story fields removed, Mireva keeps a usable button and an empty room name.
  const std::vector<Row> rows = {
      {"a free day",
       {},
       "Main:ScienceRoom Teyra:ClassRoom Volmarin:Rooftop Ossic:Garden Mireva:Schoolyard Daska:DanceRoom"},
      {"by day only the day lock counts, except that Daska must be found",
       {{"Teyra", "DayLock", true}, {"Volmarin", "NightLock", true}, {"Ossic", "IsFound", false},
        {"Daska", "IsFound", false}},
       "Main:ScienceRoom Teyra!:ClassRoom Volmarin:Rooftop Ossic:Garden Mireva:Schoolyard Daska!:DanceRoom"},
      {"Daska by day, found but locked",
       {{"Daska", "DayLock", true}},
       "Main:ScienceRoom Teyra:ClassRoom Volmarin:Rooftop Ossic:Garden Mireva:Schoolyard Daska!:DanceRoom"},
      {"at night the night lock counts and everyone must be found",
       {{"", "IsDay", false}, {"Teyra", "DayLock", true}, {"Volmarin", "NightLock", true}, {"Ossic", "IsFound", false},
        {"Daska", "IsFound", false}},
       "Main:ScienceRoom Teyra:ClassRoom Volmarin!:Rooftop Ossic!:Garden Mireva:Schoolyard Daska!:DanceRoom"},
      {"an actor without story fields",
       {{"Mireva", "IsFound", Engine::LuaValue{}}, {"Mireva", "Room", Engine::LuaValue{}}},
       "Main:ScienceRoom Teyra:ClassRoom Volmarin:Rooftop Ossic:Garden Mireva: Daska:DanceRoom"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    // The two tests that look at room pictures pass these flags; the others take the defaults.
    MapScene scene(true, true);
    // Set before the listing is asked for, since this table says who gets an entry.
    scene.Manager->ActorDictionary = kActorTable;
    scene.Write(row.Story);
    auto map = scene.OpenMap();
    ASSERT_TRUE(map);
    UpdateUIContent(*map);
    scene.Tick();
    // Read back from the scene rather than kept in the row, so a row changes the expected template
    // just by writing IsDay.
    const bool day = scene.Ds().GetVariable("IsDay").AsBool();
    EXPECT_EQ(Listed(*map, day ? "UIContentDayRoom" : "UIContentNightRoom"), row.Listed);
    // Each room's own picture from the room atlas.
    for (auto& entry : Entries(*map)) {
      auto view = entry->GetComponent<UIContentRoom>();
      const std::string room = view->_roomTxt->GetText();
      // An actor without a room has no picture to compare.
      if (room.empty()) continue;
      // Stops here on a missing sprite, as the next line reads its name.
      ASSERT_TRUE(view->_roomImage->GetSprite()) << room;
      EXPECT_EQ(view->_roomImage->GetSprite()->name, UIContentRoom::SpriteName(room));
    }
  }
}

TEST(MapRoomListTest, ASecondListingReplacesTheEntriesAlsoWithinOneFrame) {
  MapScene scene;
  scene.Manager->ActorDictionary = kActorTable;
  auto map = scene.OpenMap();
  ASSERT_TRUE(map);
  UpdateUIContent(*map);
  scene.Tick();
  // Proves that there are six entries to replace; otherwise the comparison at the end would also
  // pass if the first listing had done nothing.
  ASSERT_EQ(Entries(*map).size(), kActorTable.size());

  scene.Write({{"Teyra", "DayLock", true}, {"Teyra", "Room", "Library"}});
  // Two listings with no frame between them: the second must also clear entries made moments ago.
  // If nothing were replaced, 6 + 6 + 6 = 18 entries would be listed at the end.
  UpdateUIContent(*map);
  UpdateUIContent(*map);
  scene.Tick();
  EXPECT_EQ(Listed(*map, "UIContentDayRoom"),
            "Main:ScienceRoom Teyra!:Library Volmarin:Rooftop Ossic:Garden Mireva:Schoolyard Daska:DanceRoom");
}

TEST(MapRoomListTest, AMissingRoomPictureIsNamedAndTheEntryStaysUsable) {
  TestSupport::LogCapture log;
  MapScene scene(true, true);
  // A single actor, so the only entry is the one with the missing picture.
  scene.Manager->ActorDictionary = {{2, "Teyra"}};
  scene.Write({{"Teyra", "Room", "BoilerRoom"}});
  auto map = scene.OpenMap();
  ASSERT_TRUE(map);
  UpdateUIContent(*map);
  scene.Tick();
  // The sprite name is derived from the room's: BoilerRoom is looked for as mock_boilerroom.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "the sprite 'mock_boilerroom' is not available"));
  EXPECT_EQ(Listed(*map, "UIContentDayRoom"), "Teyra:BoilerRoom");

  auto view = Entries(*map).front()->GetComponent<UIContentRoom>();
  // The image is left without a sprite, not with one from another room.
  EXPECT_FALSE(view->_roomImage->GetSprite());
  // The logged line shows that the click is still wired up although the picture failed.
  view->SelectButton->onClick.Invoke();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Room list: Teyra"));
}

TEST(MapRoomListTest, WithoutTheEntryTemplateTheListIsEmptyAndTheMapStaysUsable) {
  TestSupport::LogCapture log;
  MapScene scene;
  scene.Manager->ActorDictionary = kActorTable;
  // Taken away before the map opens, so no entry can be made from it.
  scene.Pools->RemoveObjectPool("UIContentDayRoom");
  auto map = scene.OpenMap();
  ASSERT_TRUE(map);
  UpdateUIContent(*map);
  scene.Tick();
  // Main is named because it is the first actor in the table.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "has no 'UIContentDayRoom' entry to list Main with"));
  EXPECT_TRUE(Entries(*map).empty());
  // Past the opening wait, so that the pick below counts. The room buttons belong to the map
  // itself and do not need the list.
  scene.Seconds(0.6);
  MapTests::ButtonOf(*map, "Garden", "Ossic")->onClick.Invoke();
  EXPECT_EQ(scene.Ds().GetVariable("CurrentActor").AsText(), "Ossic");
}

}  // namespace
