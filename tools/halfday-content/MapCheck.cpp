/*
 * Compares the cast with the day map and then the night map. For each map, ReadLists flattens the
 * JSON tree into room lists and the controller's list, and CheckMaps goes through the actors,
 * turning actor and room names into enum numbers because the maps store numbers. Faults are
 * collected in errors rather than thrown, so one run can report several actors and both maps.
 */
#include "tools/halfday-content/MapCheck.h"

#include "core/keys/Enums.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace Tools::Content {

namespace {

struct MapLists {
  // A list of pairs rather than a map, so two entries with the same room number both stay and
  // either one can list the character.
  std::vector<std::pair<int, std::vector<int>>> Rooms;  // room number, its character numbers
  std::vector<int> Controller;
};

std::vector<int> Numbers(const nlohmann::json& list) {
  std::vector<int> out;
  // Anything but an array gives an empty list, which covers the null passed in when _characters is
  // absent; entries that are not integers are dropped.
  if (list.is_array())
    for (const auto& n : list)
      if (n.is_number_integer()) out.push_back(n.get<int>());
  return out;
}

MapLists ReadLists(const nlohmann::json& document) {
  MapLists lists;
  // A std::function so that the lambda can call itself. It descends into every object and array,
  // so components are found at whatever depth they are nested.
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
    if (node.is_object()) {
      const auto type = node.value("type", std::string());
      const auto fields = node.find("fields");
      if (fields != node.end() && fields->is_object()) {
        if (type == "Halfday::UIMapRoom" && fields->contains("_roomName") && (*fields)["_roomName"].is_number_integer())
          lists.Rooms.emplace_back((*fields)["_roomName"].get<int>(),
                                   Numbers(fields->value("_characters", nlohmann::json())));
        // Assigned, not appended: with several controllers in a file, the last one walked counts.
        if (type == "Halfday::UIDaySelectorController")
          lists.Controller = Numbers(fields->value("_characters", nlohmann::json()));
      }
      for (const auto& [key, child] : node.items()) walk(child);
    } else if (node.is_array()) {
      for (const auto& child : node) walk(child);
    }
  };
  walk(document);
  return lists;
}

// Looks the name up among the enum's members by exact spelling; nullopt means that no member has
// it.
template <typename E>
std::optional<int> NumberOf(const std::string& name) {
  for (const auto& m : Halfday::EnumInfo<E>::Members)
    if (m.Name == name) return static_cast<int>(m.Value);
  return std::nullopt;
}

const Engine::LuaValue* Field(const ActorSource& actor, std::string_view name) {
  for (const auto& [field, value] : actor.Fields)
    if (field == name) return &value;
  return nullptr;
}

bool Contains(const std::vector<int>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

void CheckMaps(const StorySource& story, const MapTemplate& day, const MapTemplate& night, ContentErrors& errors) {
  for (const MapTemplate* map : {&day, &night}) {
    MapLists lists;
    // The reading of the lists is inside the try as well, since value() throws when a "type" is
    // not a string. A map that fails is reported and the other one is still checked.
    try {
      lists = ReadLists(nlohmann::json::parse(map->Text));
    } catch (const std::exception& e) {
      errors.Add(fmt::format("{}: {}", map->File, e.what()));
      continue;
    }
    const char* half = map->IsDay ? "by day" : "at night";
    for (const auto& actor : story.Actors) {
      const auto* unlocked = Field(actor, "IsUnlocked");
      const auto* locked = Field(actor, map->IsDay ? "DayLock" : "NightLock");
      const auto* room = Field(actor, "Room");
      // A missing field counts as "cannot be met", so such an actor is passed over without an
      // error. An actor with IsUnlocked true, DayLock false, NightLock true and a room is checked
      // against the day map and skipped for the night map.
      if (!unlocked || !unlocked->AsBool() || !locked || locked->AsBool() || !room || room->AsText().empty()) continue;
      const auto character = NumberOf<Halfday::CharacterEnum>(actor.Name);
      const auto roomNumber = NumberOf<Halfday::RoomEnum>(room->AsText());
      if (!character || !roomNumber) {
        errors.Add(actor.At.File, actor.At.Line, fmt::format("{} is no character the maps know", actor.Name));
        continue;
      }
      const bool listed = std::any_of(lists.Rooms.begin(), lists.Rooms.end(), [&](const auto& r) {
        return r.first == *roomNumber && Contains(r.second, *character);
      });
      if (!listed)
        errors.Add(actor.At.File, actor.At.Line,
                   fmt::format("{} can be met {} in {}, but {} has no room {} listing {}", actor.Name, half,
                               room->AsText(), map->File, room->AsText(), actor.Name));
      // Separate from the room check, so an actor absent from both lists gets two errors for the
      // same map.
      if (!Contains(lists.Controller, *character))
        errors.Add(actor.At.File, actor.At.Line,
                   fmt::format("{} can be met {}, but the controller of {} does not list {}", actor.Name, half,
                               map->File, actor.Name));
    }
  }
}

}  // namespace Tools::Content
