#include "engine/timeline/ExposedReference.h"

#include "engine/timeline/JsonFields.h"

namespace Engine {

ExposedReference ExposedReference::FromJson(const nlohmann::json& j) {
  JsonFields fields(j, "an exposed reference");
  ExposedReference reference;
  reference.Id = fields.String("ref", "");
  if (const auto* d = fields.Value("default")) reference.DefaultData = *d;
  fields.RefuseOthers();
  return reference;
}

nlohmann::json ExposedReference::ToJson() const { return {{"ref", Id}, {"default", DefaultData}}; }

}  // namespace Engine
