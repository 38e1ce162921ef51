#pragma once
// The content rules of the clip side, checked over all sources before anything is written:
// clips agree with media.txt and name known sounds, keys, conversations and actors; every slot
// the story writes is in the slot list; each loader data holds every timeline its conversation
// reaches; every track a timeline binds has an output in the gameplay scene's binding table.
#include "tools/halfday-content/ClipModel.h"
#include "tools/halfday-content/ContentErrors.h"
#include "tools/halfday-content/StorySource.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tools::Content {

// What media.txt makes: each clip's pack and length, and the sounds' names.
struct MediaList {
  struct Clip {
    std::string Pack;
    double Seconds = 0;
    SourcePlace At;
  };
  std::map<std::string, Clip> Clips;
  std::set<std::string> Sounds;
  std::string File;
};

// The clips a script chooses: the node value written last before each write of Clip.
std::vector<std::string> ClipsChosenBy(const std::string& script);

void CheckClipStory(const ClipStory& story, const MediaList& media, const StorySource& dialogue,
                    const std::vector<std::string>& bindingKeys, const std::string& bindingFile, ContentErrors& errors);

}  // namespace Tools::Content
