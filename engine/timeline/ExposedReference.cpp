/*
 * Converts an exposed reference to and from JSON; the run-time default object takes no part in
 * either direction.
 */
#include "engine/timeline/ExposedReference.h"

#include "engine/timeline/JsonFields.h"

namespace Engine {

ExposedReference ExposedReference::FromJson(const Json::Cursor& j) {
  JsonFields fields(j);
  ExposedReference reference;
  reference.Id = fields.String("ref", "");
  // Any JSON value is accepted; a missing one leaves DefaultData null, which ToJson writes out as
  // null.
  if (auto d = fields.Find("default")) reference.DefaultData = d->Value();
  fields.RefuseOthers();
  return reference;
}

nlohmann::json ExposedReference::ToJson() const { return {{"ref", Id}, {"default", DefaultData}}; }

}  // namespace Engine
