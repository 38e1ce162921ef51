#pragma once
// A clip asset's reference to a scene object, resolved through the director that plays it: the
// director's value for Id when it has a live one, else the default object set at run time.
// A file stores {"ref": id, "default": ...}; the stored default is kept as written.
#include "engine/kernel/JsonRead.h"
#include "engine/kernel/Object.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace Engine {

struct ExposedReference {
  std::string Id;
  nlohmann::json DefaultData;           // as the file has it (a name, or null)
  std::weak_ptr<GameObject> Default;    // set by code, never stored

  // Throws TimelineFormatError for anything but {"ref": text, "default": any}.
  static ExposedReference FromJson(const Json::Cursor& j);
  nlohmann::json ToJson() const;
};

}  // namespace Engine
