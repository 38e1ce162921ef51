// The day and night map on real Lua over the gameplay fixture database and the shipped
// templates: which rooms light for which story state, who a press picks, the half swaps and
// their cap, the wait before picks count, and the date warning.
#include "core/events/GamePlayEvents.h"
#include "core/ui/UIManager.h"
#include "devices/input/RegisterBackButton.h"
#include "engine/ui/EventTrigger.h"
#include "screens/map/MapDateWarning.h"
#include "screens/map/MapNames.h"
#include "screens/popups/Popup.h"
#include "tests/screens/map/MapFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace Halfday;
using Engine::LogLevel;
using MapTests::MapScene;

namespace {

// Counts lines whose whole text is equal, so a pick that was logged twice shows up as 2 where a
// plain search would only find it.
int LinesWith(const TestSupport::LogCapture& log, const std::string& text) {
  return static_cast<int>(std::count_if(log.Lines().begin(), log.Lines().end(),
                                        [&](const Engine::LogLine& line) { return line.text == text; }));
}

// Null when no warning is open. A destroyed popup that is still among the children counts as
// closed.
Engine::Ref<Engine::GameObject> DateWarning(MapScene& scene) {
  for (auto& child : scene.Pools->Root(RootName::UI)->Children())
    if (child->Name() == MapDateWarning::kObjectName && !child->IsDestroyed()) return child;
  return nullptr;
}

// Rooms are in alphabetical order, as the helpers are expected to return them. The first entry
// with its space is 16 characters long, so substr(16) starts at "Garden" and a row can slip
// DanceRoom:Daska in between.
const std::string kFreeDay =
    "ClassRoom:Teyra Garden:Ossic Rooftop:Volmarin Schoolyard:Mireva ScienceRoom:Main";

TEST(MapRoomsTest, StoryStatesLightTheRoomsOfWhoCanBeMetAndAPressPicksThatCharacter) {
  struct Row {
    std::string Name;
    std::vector<MapTests::StoryValue> Story;
    std::string Buttons;   // pressable after the rooms are set up
    std::string Pictures;  // faded in after 3 s
    std::string Press;     // "Room:Character" presses that button, "Room" the room's own pick
    std::string Picked;    // the CurrentActor after the press; "warning" for the date warning
  };
  const std::string freeNight = kFreeDay;
  // The rows come in pairs around each limit: a date is hidden on day 15 and shown on day 16,
  // Daska is missing at Sense 49 and present at 50, and a stack hides Ossic only in its own half.
  // A forced event that is due overrides the day lock and the date's day limit and leaves just its
  // own character on the map; one due in the other half has no effect. Being not found takes away
  // the picture but not the button.
  const std::vector<Row> rows = {
      {"a free day", {}, kFreeDay, kFreeDay, "ClassRoom:Teyra", "Teyra"},
      {"another's forced event, due by day despite its lock",
       {{"", "ForceEvent", "Volmarin"}, {"", "ForceEventDay", true}, {"Volmarin", "DayLock", true}},
       "Rooftop:Volmarin", "Rooftop:Volmarin", "Rooftop:Volmarin", "Volmarin"},
      {"a forced event due at night changes nothing by day",
       {{"", "ForceEvent", "Volmarin"}, {"", "ForceEventDay", false}}, kFreeDay, kFreeDay, "Garden:Ossic", "Ossic"},
      {"a date on day 15 is hidden",
       {{"", "DayCount", 15}, {"Teyra", "IsDate", true}},
       "Garden:Ossic Rooftop:Volmarin Schoolyard:Mireva ScienceRoom:Main",
       "Garden:Ossic Rooftop:Volmarin Schoolyard:Mireva ScienceRoom:Main", "Garden:Ossic", "Ossic"},
      {"a date on day 16 shows and warns first",
       {{"", "DayCount", 16}, {"Teyra", "IsDate", true}}, kFreeDay, kFreeDay, "ClassRoom:Teyra", "warning"},
      {"a date whose own forced event is due shows before day 16",
       {{"", "DayCount", 15}, {"Teyra", "IsDate", true}, {"", "ForceEvent", "Teyra"}, {"", "ForceEventDay", true}},
       "ClassRoom:Teyra", "ClassRoom:Teyra", "ClassRoom", "warning"},
      {"Daska at Sense 49", {{"", "Sense", 49}}, kFreeDay, kFreeDay, "ScienceRoom:Main", "Main"},
      {"Daska at Sense 50", {{"", "Sense", 50}}, "ClassRoom:Teyra DanceRoom:Daska " + kFreeDay.substr(16),
       "ClassRoom:Teyra DanceRoom:Daska " + kFreeDay.substr(16), "DanceRoom:Daska", "Daska"},
      {"met this half", {{"Ossic", "DayStack", 1}}, "ClassRoom:Teyra Rooftop:Volmarin Schoolyard:Mireva ScienceRoom:Main",
       "ClassRoom:Teyra Rooftop:Volmarin Schoolyard:Mireva ScienceRoom:Main", "Rooftop", "Volmarin"},
      {"met in the other half only", {{"Ossic", "NightStack", 1}}, kFreeDay, kFreeDay, "Garden", "Ossic"},
      {"locked, with its own forced event due",
       {{"Teyra", "DayLock", true}, {"", "ForceEvent", "Teyra"}, {"", "ForceEventDay", true}}, "ClassRoom:Teyra",
       "ClassRoom:Teyra", "ClassRoom:Teyra", "Teyra"},
      {"locked without a forced event", {{"Teyra", "DayLock", true}, {"Teyra", "NightLock", false}},
       "Garden:Ossic Rooftop:Volmarin Schoolyard:Mireva ScienceRoom:Main",
       "Garden:Ossic Rooftop:Volmarin Schoolyard:Mireva ScienceRoom:Main", "Garden:Ossic", "Ossic"},
      {"not unlocked", {{"Main", "IsUnlocked", false}},
       "ClassRoom:Teyra Garden:Ossic Rooftop:Volmarin Schoolyard:Mireva",
       "ClassRoom:Teyra Garden:Ossic Rooftop:Volmarin Schoolyard:Mireva", "Schoolyard:Mireva", "Mireva"},
      {"not found: a button without its picture", {{"Volmarin", "IsFound", false}}, kFreeDay,
       "ClassRoom:Teyra Garden:Ossic Schoolyard:Mireva ScienceRoom:Main", "Rooftop:Volmarin", "Volmarin"},
      {"two in one room light both buttons", {{"Mireva", "Room", "Rooftop"}},
       "ClassRoom:Teyra Garden:Ossic Rooftop:Mireva Rooftop:Volmarin ScienceRoom:Main",
       "ClassRoom:Teyra Garden:Ossic Rooftop:Mireva Rooftop:Volmarin ScienceRoom:Main", "Rooftop:Mireva", "Mireva"},
      // The library lists Ossic first: Volmarin's own button and picture are the second ones.
      {"two listed in one room, the first skipped",
       {{"Ossic", "Room", "Library"}, {"Ossic", "DayStack", 1}, {"Volmarin", "Room", "Library"}},
       "ClassRoom:Teyra Library:Volmarin Schoolyard:Mireva ScienceRoom:Main",
       "ClassRoom:Teyra Library:Volmarin Schoolyard:Mireva ScienceRoom:Main", "Library", "Volmarin"},
      {"a night map follows the night locks",
       {{"", "IsDay", false}, {"Teyra", "NightLock", true}, {"Ossic", "DayLock", true}},
       "Garden:Ossic Rooftop:Volmarin Schoolyard:Mireva ScienceRoom:Main",
       "Garden:Ossic Rooftop:Volmarin Schoolyard:Mireva ScienceRoom:Main", "Rooftop:Volmarin", "Volmarin"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    TestSupport::LogCapture log;
    MapScene scene;
    // Written before the map opens, because the rooms are set up from the story at that point.
    scene.Write(row.Story);
    auto map = scene.OpenMap();
    ASSERT_TRUE(map);
    // The half chooses the template: UIDaySelector by day, UINightSelector at night.
    EXPECT_EQ(map->Name(), scene.Ds().GetVariable("IsDay").AsBool() ? "UIDaySelector" : "UINightSelector");
    EXPECT_EQ(MapTests::PressableButtons(*map), row.Buttons);
    // Just past the 3 s fade of the pictures, and well past the wait before picks count, so the
    // press below is accepted.
    scene.Seconds(3.1);
    EXPECT_EQ(MapTests::ShownPictures(*map), row.Pictures);
    // Every lit room is one with a pressable button, and only those.
    std::set<std::string> fromButtons;
    // The colon after the name keeps the search to the room part of each "Room:Character" entry.
    for (auto& room : MapTests::Rooms(*map))
      if (MapTests::PressableButtons(*map).find(room->RoomName() + ":") != std::string::npos)
        fromButtons.insert(room->RoomName());
    // The set holds a room once however many buttons it has, so a roof with two characters is
    // still one lit room, and it sorts the names to match LitRooms.
    EXPECT_EQ(MapTests::LitRooms(*map), MapTests::Joined(fromButtons));

    // "Rooftop:Mireva" has its colon at 7, giving room "Rooftop" and character "Mireva". Without a
    // colon, as in "Rooftop", the room is asked to choose for itself.
    const auto colon = row.Press.find(':');
    if (colon == std::string::npos) {
      auto room = MapTests::Room(*map, row.Press);
      ASSERT_TRUE(room);
      room->SelectCharacter();
    } else {
      auto button = MapTests::ButtonOf(*map, row.Press.substr(0, colon), row.Press.substr(colon + 1));
      ASSERT_TRUE(button);
      button->onClick.Invoke();
    }
    // The pick is made at once, but the map goes away only with the next frame.
    scene.Tick();
    // A date is not picked by the press alone: CurrentActor stays empty and the map stays open
    // behind the warning.
    if (row.Picked == "warning") {
      EXPECT_TRUE(DateWarning(scene));
      EXPECT_TRUE(Engine::Alive(map));
      EXPECT_EQ(scene.Ds().GetVariable("CurrentActor").AsText(), "");
    } else {
      EXPECT_EQ(scene.Ds().GetVariable("CurrentActor").AsText(), row.Picked);
      // Exactly one line, so a press that picked twice fails even though CurrentActor would look
      // right.
      EXPECT_EQ(LinesWith(log, "SelectActor " + row.Picked), 1);
      EXPECT_FALSE(Engine::Alive(map));
      EXPECT_FALSE(DateWarning(scene));
    }
  }
}

TEST(MapRoomsTest, ADarkRoomIgnoresPicksAndAHiddenCharactersButtonPicksNobody) {
  TestSupport::LogCapture log;
  MapScene scene;
  auto map = scene.OpenMap();
  ASSERT_TRUE(map);
  // Past the opening wait, so the picks below are refused because of the room and not because they
  // come too early.
  scene.Seconds(0.6);
  auto dark = MapTests::Room(*map, "DanceRoom");  // Daska below Sense 50
  ASSERT_TRUE(dark);
  EXPECT_FALSE(dark->IsActive());
  // Every child is switched off, so a dark room has neither a button nor a picture to offer.
  for (auto& child : dark->Owner().Children()) EXPECT_FALSE(child->ActiveSelf()) << child->Name();
  // Both forms are called directly, since there is no active button to press: the room's own
  // choice and a named character.
  dark->SelectCharacter();
  dark->SelectCharacter(CharacterEnum::Daska);
  // The roof lists Mireva after Volmarin, but only Volmarin is there.
  auto roof = MapTests::Room(*map, "Rooftop");
  roof->SelectCharacter(CharacterEnum::Mireva);
  // Only an active room names the character it refuses; the pick does not fall back to Volmarin.
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Mireva' is not shown here"));
  // A frame passes, so that a pick accepted by mistake would have closed the map by the checks
  // below.
  scene.Tick();
  EXPECT_EQ(scene.Ds().GetVariable("CurrentActor").AsText(), "");
  EXPECT_TRUE(Engine::Alive(map));
  // The refused calls leave the room usable, and its own choice is the one character shown there.
  roof->SelectCharacter();
  scene.Tick();
  EXPECT_EQ(scene.Ds().GetVariable("CurrentActor").AsText(), "Volmarin");
}

TEST(MapRoomsTest, HoverOutlinesOnlyALitRoom) {
  MapScene scene;
  auto map = scene.OpenMap();
  ASSERT_TRUE(map);
  // The trigger's handlers are called directly with this empty event, so no pointer or event
  // system is needed.
  Engine::PointerEventData data;
  auto outline = [](const Engine::Ref<UIMapRoom>& room) {
    // Hovering shows in the alpha of the outline colour: 0 is off and 1 is on.
    return room->_imageRoom->GetMaterial()->GetColor("_OutlineColor").a;
  };
  auto lit = MapTests::Room(*map, "ClassRoom");
  auto button = lit->_roomButtons[0]->GetComponent<Engine::EventTrigger>();
  ASSERT_TRUE(button);
  EXPECT_EQ(outline(lit), 0);
  button->OnPointerEnter(data);
  EXPECT_EQ(outline(lit), 1);
  button->OnPointerExit(data);
  EXPECT_EQ(outline(lit), 0);
  // Selection, as a gamepad moves it, has to give the same outline as the pointer.
  button->OnSelect(data);
  EXPECT_EQ(outline(lit), 1);
  button->OnDeselect(data);
  EXPECT_EQ(outline(lit), 0);
  // Rooms tint their own copies of the material.
  auto other = MapTests::Room(*map, "Garden");
  EXPECT_NE(lit->_imageRoom->GetMaterial(), other->_imageRoom->GetMaterial());

  auto dark = MapTests::Room(*map, "DanceRoom");
  auto darkTrigger = dark->_roomButtons[0]->GetComponent<Engine::EventTrigger>();
  ASSERT_TRUE(darkTrigger);
  // The trigger of a dark room still exists and still gets the event; it must leave the outline
  // off.
  darkTrigger->OnPointerEnter(data);
  EXPECT_EQ(outline(dark), 0);
}

TEST(MapFlowTest, ANightWithNobodyOpensTheNextDaysMapWithTheEndedHalfsStacksCleared) {
  TestSupport::LogCapture log;
  MapScene scene;
  // Starts at night with a count of 2 in SelectedStack, so the reset to 0 checked below is a real
  // change.
  scene.Write({{"", "IsDay", false}, {"", "SelectedStack", 2}});
  // With everyone locked for the night the night map has no button, which is what makes it move on
  // by itself.
  for (const auto& name : MapTests::kCharacters) scene.Write({{name, "NightLock", true}});
  // One stack for each half, to tell when each is cleared. Teyra's would hide her from the day map
  // if it were still there.
  scene.Write({{"Teyra", "DayStack", 1}, {"Ossic", "NightStack", 1}});
  auto night = scene.OpenMap();
  ASSERT_TRUE(night);
  EXPECT_EQ(night->Name(), "UINightSelector");
  EXPECT_EQ(MapTests::PressableButtons(*night), "");
  // Just past the opening wait, when an empty map swaps the half.
  scene.Seconds(0.55);
  EXPECT_FALSE(Engine::Alive(night));
  // Going from night to day adds a day, here 5 to 6.
  EXPECT_EQ(scene.Variable("DayCount"), 6);
  EXPECT_TRUE(scene.Ds().GetVariable("IsDay").AsBool());
  EXPECT_EQ(scene.Variable("SelectedStack"), 0);
  ASSERT_EQ(scene.Open("UIDaySelector").size(), 1u);
  auto day = scene.Open("UIDaySelector").front();
  // The night map cleared the day's stacks before the day map set up its rooms.
  EXPECT_EQ(MapTests::PressableButtons(*day), kFreeDay);
  // The night's stack outlives the opening of the day map and is cleared only once that map's own
  // wait is over, as the next lines show.
  EXPECT_EQ(scene.Ds().GetActorField("Ossic", "NightStack").AsInt(), 1);
  scene.Seconds(0.55);
  EXPECT_EQ(scene.Ds().GetActorField("Ossic", "NightStack").AsInt(), 0);
  EXPECT_TRUE(Engine::Alive(day));
  EXPECT_TRUE(scene.HasState(ActiveStateEnum::Map));
  // A single swap is ordinary play and logs no error.
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(MapFlowTest, NobodyInEitherHalfSwapsTwiceThenStaysOpenWithTheSettingsPinned) {
  TestSupport::LogCapture log;
  MapScene scene;
  // Both locks on every character, so neither half ever has anyone to meet.
  for (const auto& name : MapTests::kCharacters) scene.Write({{name, "DayLock", true}, {name, "NightLock", true}});
  int pins = 0, unpins = 0;
  // Subscribed before the first map opens, so that its pin is counted too.
  auto pin = GamePlayEvents::OnForceShow().Subscribe([&](Engine::Unit) { ++pins; });
  auto unpin = GamePlayEvents::OnAutoHideActive().Subscribe([&](Engine::Unit) { ++unpins; });
  scene.OpenMap();
  // Each step of 0.55 s covers one map's wait and so one swap.
  scene.Seconds(0.55);  // day 5 → night
  ASSERT_EQ(scene.Open("UINightSelector").size(), 1u);
  scene.Seconds(0.55);  // night → day 6
  ASSERT_EQ(scene.Open("UIDaySelector").size(), 1u);
  EXPECT_EQ(scene.Variable("DayCount"), 6);
  // Two swaps are allowed; the error comes only when the third map finds nobody either.
  EXPECT_FALSE(log.Contains(LogLevel::Error, "swapped"));
  auto stuck = scene.Open("UIDaySelector").front();
  // Long enough for five more waits of 0.55 s, so an uncapped map would have moved DayCount on.
  scene.Seconds(3);
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "The map swapped the half 2 times in a row and stays open: nobody can be met (DayCount 6, "
                           "IsDay true, ForceEvent '' (night); Teyra: DayLock; Volmarin: DayLock"));
  // Logged once when the map gives up, not again in each frame that it stays open.
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_EQ(scene.Variable("DayCount"), 6);
  EXPECT_TRUE(Engine::Alive(stuck));
  // One map in total, whichever half it shows, so no swapped map is left behind.
  EXPECT_EQ(scene.Open("UIDaySelector").size() + scene.Open("UINightSelector").size(), 1u);
  // Each map pinned the overlays; the two swapped ones let go, the open one holds them.
  EXPECT_EQ(pins, 3);
  EXPECT_EQ(unpins, 2);
  EXPECT_TRUE(scene.HasState(ActiveStateEnum::Map));

  // Swapping never picks anyone by itself.
  EXPECT_EQ(scene.Ds().GetVariable("CurrentActor").AsText(), "");
  // A pick ends the run of swaps. Without its scene data the pick fails and opens the map
  // again: that map may swap twice more before it stays.
  GamePlayEvents::SelectActor("Teyra");
  scene.Tick();
  EXPECT_FALSE(Engine::Alive(stuck));
  // Emptied, so that the error found below must come from the second run.
  log.Clear();
  scene.Seconds(3);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "The map swapped the half 2 times in a row and stays open"));
  // The new run starts on day 6 and goes to night and then to day 7: two swaps, but only one new
  // day.
  EXPECT_EQ(scene.Variable("DayCount"), 7);
  EXPECT_EQ(scene.Open("UIDaySelector").size(), 1u);
  // The handlers refer to pins and unpins, so they are disposed while those still exist.
  pin.Dispose();
  unpin.Dispose();
}

TEST(MapFlowTest, PicksCountFromTheWaitsEndAndOnlyTheFirstInAFrame) {
  for (bool isDay : {true, false}) {
    SCOPED_TRACE(isDay ? "day" : "night");
    TestSupport::LogCapture log;
    MapScene scene;
    // Both halves are run, as each has a template of its own that must keep the same wait.
    scene.Write({{"", "IsDay", isDay}});
    auto map = scene.OpenMap();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->Name(), isDay ? "UIDaySelector" : "UINightSelector");
    // Halfway through the wait: the button is there and can be clicked, but the pick must come to
    // nothing.
    scene.Seconds(0.3);
    MapTests::ButtonOf(*map, "ClassRoom", "Teyra")->onClick.Invoke();
    scene.Tick();
    EXPECT_EQ(LinesWith(log, "SelectActor Teyra"), 0);
    EXPECT_TRUE(Engine::Alive(map));
    // The Map state is set only at the end of the wait, so other code can tell an opening map from
    // one that takes picks.
    EXPECT_FALSE(scene.HasState(ActiveStateEnum::Map));

    // Now 0.6 s in total, past the wait.
    scene.Seconds(0.3);
    EXPECT_TRUE(scene.HasState(ActiveStateEnum::Map));
    // Both clicks fall in one frame with no Tick between them. The first wins, and the second must
    // not replace the chosen actor.
    MapTests::ButtonOf(*map, "Garden", "Ossic")->onClick.Invoke();
    MapTests::ButtonOf(*map, "ClassRoom", "Teyra")->onClick.Invoke();
    EXPECT_EQ(LinesWith(log, "SelectActor Ossic"), 1);
    EXPECT_EQ(LinesWith(log, "SelectActor Teyra"), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Teyra' is ignored"));
    EXPECT_EQ(scene.Ds().GetVariable("CurrentActor").AsText(), "Ossic");
    // The state is dropped by the pick itself, while the map object lives until the Tick below.
    EXPECT_FALSE(scene.HasState(ActiveStateEnum::Map));
    scene.Tick();
    EXPECT_FALSE(Engine::Alive(map));
  }
}

TEST(MapDateWarningTest, AcceptPicksTheDateAndCancelLeavesTheMapOpen) {
  for (bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "accept" : "cancel");
    TestSupport::LogCapture log;
    MapScene scene;
    // The smallest story that leads to the warning: a date for Teyra on the first day it is shown.
    scene.Write({{"", "DayCount", 16}, {"Teyra", "IsDate", true}});
    auto map = scene.OpenMap();
    ASSERT_TRUE(map);
    scene.Seconds(0.6);
    MapTests::ButtonOf(*map, "ClassRoom", "Teyra")->onClick.Invoke();
    // The popup is there as soon as the click returns; the Tick after it gives the popup its first
    // frame before its texts are read.
    auto warning = DateWarning(scene);
    ASSERT_TRUE(warning);
    scene.Tick();
    auto popup = warning->GetComponent<Popup>();
    EXPECT_EQ(popup->_popupMessageText->GetText(), "Choose someone to meet before the date.");
    // Checked before the two buttons are taken by index: accept is entry 0 and cancel is entry 1.
    ASSERT_EQ(popup->popupButtons.size(), 2u);
    auto& acceptButton = popup->popupButtons[0];
    auto& cancelButton = popup->popupButtons[1];
    EXPECT_EQ(acceptButton->Owner().Name(), "Button_Accept");
    EXPECT_EQ(acceptButton->Owner().GetComponentInChildren<Engine::Text>()->GetText(), "Go");
    EXPECT_EQ(cancelButton->Owner().Name(), "Button_Cancel");
    EXPECT_EQ(cancelButton->Owner().GetComponentInChildren<Engine::Text>()->GetText(), "Not yet");
    // This component is what lets the back key reach Cancel.
    EXPECT_TRUE(cancelButton->GetComponent<RegisterBackButton>());
    // While the warning is open it holds the forced focus; both answers have to give it back, or
    // the focus would stay on a closed popup.
    EXPECT_EQ(UIManager::ForceFocusUI(), popup.get());

    (accept ? acceptButton : cancelButton)->onClick.Invoke();
    scene.Tick();
    EXPECT_FALSE(DateWarning(scene));
    EXPECT_EQ(UIManager::ForceFocusUI(), nullptr);
    EXPECT_EQ(scene.Ds().GetVariable("CurrentActor").AsText(), accept ? "Teyra" : "");
    // Accepting makes the pick and so closes the map; cancelling leaves it alive.
    EXPECT_EQ(Engine::Alive(map), !accept);
    if (!accept) {
      // The map takes input again: a second press warns again.
      MapTests::ButtonOf(*map, "ClassRoom", "Teyra")->onClick.Invoke();
      EXPECT_TRUE(DateWarning(scene));
    }
  }
}

}  // namespace

namespace {

// Broken scene data darkens its own room, with an error naming it; the rest of the map works.
TEST(MapRoomsTest, ARoomWithUnequalListsOrAMissingButtonStaysDarkAndTheMapStaysUsable) {
  TestSupport::LogCapture log;
  MapScene scene;
  // The event is raised directly and no frame is run, which leaves time to change the rooms before
  // they set themselves up.
  GamePlayEvents::OnOpenDaySelector().OnNext({});
  ASSERT_EQ(scene.Open("UIDaySelector").size(), 1u);
  auto map = scene.Open("UIDaySelector").front();
  // Before the rooms' first frame, as a template could have them.
  MapTests::Room(*map, "ClassRoom")->_imageCharacters.clear();
  // The lists keep equal lengths here, so this reaches the check of the single entries and not the
  // one that compares the counts.
  MapTests::Room(*map, "Garden")->_roomButtons[0] = nullptr;
  // The rooms set themselves up in this frame and report what they find.
  scene.Tick();
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Map room Room_ClassRoom (ClassRoom) lists 1 characters, 1 buttons and 0 pictures; it stays dark"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Map room Room_Garden (Garden): entry 0 has no button"));
  // Teyra and Ossic could be met in this story; they are missing only because their rooms are
  // broken.
  EXPECT_EQ(MapTests::PressableButtons(*map), "Rooftop:Volmarin Schoolyard:Mireva ScienceRoom:Main");
  EXPECT_EQ(MapTests::LitRooms(*map), "Rooftop Schoolyard ScienceRoom");
  scene.Seconds(0.6);
  // The dark room ignores the call, and it does not use up the frame's one pick: Mireva's button
  // works right after it.
  MapTests::Room(*map, "ClassRoom")->SelectCharacter();
  EXPECT_EQ(scene.Ds().GetVariable("CurrentActor").AsText(), "");
  MapTests::ButtonOf(*map, "Schoolyard", "Mireva")->onClick.Invoke();
  EXPECT_EQ(scene.Ds().GetVariable("CurrentActor").AsText(), "Mireva");
}

}  // namespace

namespace {

TEST(MapDateWarningTest, WithoutThePopupTemplateTheDateIsNotPickedAndTheMapStaysUsable) {
  TestSupport::LogCapture log;
  MapScene scene;
  scene.Write({{"", "DayCount", 16}, {"Teyra", "IsDate", true}});
  // Removed before the map opens, so the warning has no template when the press asks for it.
  scene.Pools->RemoveObjectPool("UIWarningPopupBase");
  auto map = scene.OpenMap();
  ASSERT_TRUE(map);
  scene.Seconds(0.6);
  MapTests::ButtonOf(*map, "ClassRoom", "Teyra")->onClick.Invoke();
  scene.Tick();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "UIWarningPopupBase"));
  // Without a warning the date is refused and not picked unasked, so the player never starts it
  // without having confirmed.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "No 'UIWarningPopupBase' popup for the date warning; 'Teyra' is not picked"));
  EXPECT_FALSE(DateWarning(scene));
  EXPECT_TRUE(Engine::Alive(map));
  EXPECT_EQ(scene.Ds().GetVariable("CurrentActor").AsText(), "");
  // The failed warning leaves nothing blocking the map, so another character can be picked at
  // once.
  MapTests::ButtonOf(*map, "Garden", "Ossic")->onClick.Invoke();
  EXPECT_EQ(scene.Ds().GetVariable("CurrentActor").AsText(), "Ossic");
}

}  // namespace
