#pragma once
// The localization tables: sources "strings/<Table>.txt" and "audio/<Table>.txt", written as
// localization/strings/<Table>.json and localization/audio/<Table>.json.
#include "tools/halfday-content/ContentBuild.h"

namespace Tools::Content {

// Reads every table source into build.Story.Tables.
void ReadTables(ContentBuild& build);
void WriteTables(ContentBuild& build);

}  // namespace Tools::Content
