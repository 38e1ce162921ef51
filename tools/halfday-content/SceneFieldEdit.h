#pragma once
// Sets one field of one component in the text of a scene or template file, leaving every other
// byte as it is, so hand-laid files keep their layout and other authors' edits merge cleanly. The
// component is the only one of its type in the file; the field is replaced where it stands or
// added at the end of the component's fields. Throws std::runtime_error naming the file, the
// component and the field when the type is missing or not unique, or the text is no JSON.
#include <nlohmann/json.hpp>

#include <string>

namespace Tools::Content {

std::string SetComponentField(const std::string& text, const std::string& fileName, const std::string& componentType,
                              const std::string& field, const nlohmann::ordered_json& value);

}  // namespace Tools::Content
