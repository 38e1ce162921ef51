#pragma once
// The dialogue side's sources, read into build.Story:
//   cast.txt            the actors and the fields that differ from the defaults
//   items.txt           the items and their starting amounts
//   variables.txt       the story variables, typed, with their starting values
//   conversations/*.txt the conversations, their entries as a tree of links
// docs/CONTENT_SOURCES.md gives each keyword.
#include "tools/halfday-content/ContentBuild.h"

namespace Tools::Content {

void ReadStory(ContentBuild& build);

}  // namespace Tools::Content
