#pragma once
// Names in the dialogue system's Lua store: variables, actor and item fields, items, actors
// and the dialogue system templates. Each value is its key's own name.
#include <string_view>

#define HALFDAY_NAME_KEY(Name) static constexpr std::string_view Name = #Name;

namespace Halfday {

struct DialogueVariableKeys {
  HALFDAY_NAME_KEY(PreviousActor)
  HALFDAY_NAME_KEY(CurrentActor)
  HALFDAY_NAME_KEY(Clip)
  HALFDAY_NAME_KEY(TempIsDay)
  HALFDAY_NAME_KEY(IsDay)
  HALFDAY_NAME_KEY(IsContinueScene)
  HALFDAY_NAME_KEY(IsNewGamePlus)
  HALFDAY_NAME_KEY(SaveSlot)
  HALFDAY_NAME_KEY(Timeline)
  HALFDAY_NAME_KEY(HasNewGamePlus)
  HALFDAY_NAME_KEY(DayCount)
  HALFDAY_NAME_KEY(SurveyWatchlist)
  HALFDAY_NAME_KEY(ForceEvent)
  HALFDAY_NAME_KEY(ForceEventDay)
  HALFDAY_NAME_KEY(DateStarted)
};

struct ActorFieldKeys {
  HALFDAY_NAME_KEY(Conversation)
  HALFDAY_NAME_KEY(DayConversation)
  HALFDAY_NAME_KEY(NightConversation)
  HALFDAY_NAME_KEY(DayNode)
  HALFDAY_NAME_KEY(NightNode)
  HALFDAY_NAME_KEY(Node)
  HALFDAY_NAME_KEY(Ending)
  HALFDAY_NAME_KEY(Room)
};

struct FieldKey {
  HALFDAY_NAME_KEY(TempRelationship)
  HALFDAY_NAME_KEY(Relationship)
  HALFDAY_NAME_KEY(Amount)
  HALFDAY_NAME_KEY(IsFound)
  HALFDAY_NAME_KEY(IsUnlocked)
  HALFDAY_NAME_KEY(Day)
  HALFDAY_NAME_KEY(Night)
  HALFDAY_NAME_KEY(DayStack)
  HALFDAY_NAME_KEY(NightStack)
  HALFDAY_NAME_KEY(DayNode)
  HALFDAY_NAME_KEY(NightNode)
  HALFDAY_NAME_KEY(Conversation)
  HALFDAY_NAME_KEY(Node)
  HALFDAY_NAME_KEY(DayLock)
  HALFDAY_NAME_KEY(NightLock)
  HALFDAY_NAME_KEY(Room)
  HALFDAY_NAME_KEY(IsDate)
  HALFDAY_NAME_KEY(SelectedStack)
  HALFDAY_NAME_KEY(GrandmaChatEvent)
};

// Item records; their Amount field holds the value.
struct ItemKey {
  HALFDAY_NAME_KEY(HP)
  HALFDAY_NAME_KEY(Money)
  HALFDAY_NAME_KEY(Brain)
  HALFDAY_NAME_KEY(Sense)
  HALFDAY_NAME_KEY(Body)
  HALFDAY_NAME_KEY(Heart)
};

// Item records of the scene's temporary values.
struct TempItemKey {
  HALFDAY_NAME_KEY(TempBody)
  HALFDAY_NAME_KEY(TempBrain)
  HALFDAY_NAME_KEY(TempHeart)
  HALFDAY_NAME_KEY(TempSense)
};

struct CharacterKey {
  HALFDAY_NAME_KEY(NPC1)
  HALFDAY_NAME_KEY(NPC2)
  HALFDAY_NAME_KEY(Volmarin)
  HALFDAY_NAME_KEY(Teyra)
  HALFDAY_NAME_KEY(Ossic)
  HALFDAY_NAME_KEY(Daska)
  HALFDAY_NAME_KEY(Mireva)
  HALFDAY_NAME_KEY(Main)
};

// The dialogue system templates (2D and VR); the 2D name also names a save slot's dialogue
// state record.
struct PrefabName {
  HALFDAY_NAME_KEY(DialogueManager2D)
  HALFDAY_NAME_KEY(DialogueManagerVR)
};

}  // namespace Halfday

#undef HALFDAY_NAME_KEY
