#pragma once
// The JSON input action asset:
//   {"version": 1, "name": "...", "controlSchemes": [],
//    "maps": [{"name": "...", "id": "...",
//              "actions": [{"name", "type": "Button|Value|PassThrough", "id", "expectedControlType",
//                           "processors", "interactions", "initialStateCheck"}],
//              "bindings": [{"name", "path", "action", "processors", "interactions", "groups",
//                            "isComposite", "isPartOfComposite"}]}]}
// Processors and interactions are lists of "Name(param=value,...)" separated by commas.
// A composite binding ("1DAxis(whichSideWins=1)", "2DVector(mode=1)", "OneModifier") is
// followed by its parts, named by the part ("negative", "up", "modifier"...).
//
// A structural fault (a wrong type, a missing or duplicate name, an unknown action type, a
// binding to an action the map lacks, a part without its composite) refuses the file with an
// error naming the file and the element. A binding that names a device this machine may not
// have still loads; one with a path that is not a path, or an unknown processor, interaction,
// composite or part, is dropped with a warning naming it.
#include "engine/input/InputAction.h"
#include "engine/kernel/JsonRead.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Engine::Input {

// Throws Json::ReadError "<fileName>: <element>: <what>".
std::unique_ptr<InputActionAsset> ReadInputActionAsset(std::string_view text, std::string_view fileName);
// One action with its bindings, as a component field holds it: the members of an action above
// plus "bindings" (whose "action" may be left out); "name" defaults to "Action". The asset has
// one map of that name holding the action. Throws Json::ReadError naming the element; dropped
// bindings are warned about under "<fileName>: <element>".
std::unique_ptr<InputActionAsset> ReadSingleInputAction(const Json::Cursor& at, std::string_view fileName);
// The file's asset, or nullptr with error set (and logged).
std::unique_ptr<InputActionAsset> LoadInputActionAsset(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace Engine::Input
