#pragma once
// The base of the settings, gameplay and dialogue records: one text that nothing reads.
// Records construct to zero values (absent members of a file keep them); each holder's
// CreateDefaultData sets the real defaults.
#include "engine/json/JsonRecord.h"

#include <optional>
#include <string>

namespace Halfday {

struct PersistentData {
  std::optional<std::string> configId;  // null unless a record's defaults set it
};

}  // namespace Halfday
