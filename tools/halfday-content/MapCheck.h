#pragma once
// The maps against the cast: an actor who can be met in a half (unlocked, not locked for that
// half, with a room) needs, in that half's map template, the room of that name listing them and
// the controller's list naming them; otherwise no room lights for them and the pick never comes.
// Each fault is refused at the actor's line of the cast.
#include "tools/halfday-content/ContentErrors.h"
#include "tools/halfday-content/StorySource.h"

#include <string>

namespace Tools::Content {

struct MapTemplate {
  std::string File;  // "templates/UIDaySelector.json"
  std::string Text;
  bool IsDay = true;
};

void CheckMaps(const StorySource& story, const MapTemplate& day, const MapTemplate& night, ContentErrors& errors);

}  // namespace Tools::Content
