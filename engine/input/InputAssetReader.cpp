/*
 * Turns input action JSON into assets. Each map's actions are read before its bindings, because a
 * binding looks its action up in the map, and bindings are read in order, because parts belong to
 * the composite before them. Faults take two routes: Fail on a cursor refuses the whole document,
 * while a thrown Drop is caught per binding, which is left out with a warning.
 * LoadInputActionAsset is the outermost layer and turns a ReadError into a log line and nullptr.
 */
#include "engine/input/InputAssetReader.h"

#include "engine/files/FileSystem.h"
#include "engine/kernel/JsonRead.h"
#include "engine/kernel/Log.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace Engine::Input {

namespace {

// One "Name(key=value,...)" entry. Parameters keep their text order and duplicates, so when the
// readers apply them a later value overwrites an earlier one.
struct NamedItem {
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Params;
};

std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// "A(x=1,y=2),B" -> items; false when the text is malformed.
bool ParseItems(std::string_view text, std::vector<NamedItem>& out, std::string& error) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = i;
    int depth = 0;
    // A comma or semicolon ends an item only outside parentheses: in "A(x=1,y=2),B" the scan
    // passes the comma at index 5 and stops at the one at 10.
    while (end < text.size() && (depth > 0 || (text[end] != ',' && text[end] != ';'))) {
      if (text[end] == '(') ++depth;
      if (text[end] == ')' && --depth < 0) break;
      ++end;
    }
    // Depth is above 0 when the text ended inside parentheses, and -1 when the loop broke off at a
    // stray closing one.
    if (depth != 0) {
      error = "unbalanced parentheses in \"" + std::string(text) + "\"";
      return false;
    }
    std::string_view item = text.substr(i, end - i);
    // Steps over the separator; after the last item this is one past the size, which ends the
    // outer loop.
    i = end + 1;
    // Blank items are skipped, so empty text or a trailing comma gives no item and no error.
    if (Trim(item).empty()) continue;
    NamedItem named;
    const std::size_t open = item.find('(');
    // Without a parenthesis open is npos, and substr then takes the whole item as the name.
    named.Name = Trim(item.substr(0, open));
    if (open != std::string_view::npos) {
      // The item is known not to be blank here, so back() has a character to return.
      if (Trim(item).back() != ')') {
        error = "\"" + std::string(item) + "\" has text after its parameters";
        return false;
      }
      // From the first opening to the last closing parenthesis: in "A(x=1)" they are at 1 and 5,
      // which leaves 3 characters, "x=1".
      std::string_view params = item.substr(open + 1, item.rfind(')') - open - 1);
      std::size_t p = 0;
      // p may equal the size for one blank pass, as with "A()"; p then becomes size + 1 and the
      // loop ends.
      while (p <= params.size()) {
        std::size_t comma = params.find(',', p);
        if (comma == std::string_view::npos) comma = params.size();
        std::string_view param = params.substr(p, comma - p);
        p = comma + 1;
        if (Trim(param).empty()) continue;
        const std::size_t eq = param.find('=');
        if (eq == std::string_view::npos) {
          error = "parameter \"" + Trim(param) + "\" has no value";
          return false;
        }
        // Splits at the first equals sign. "x=" gives an empty value, which is left for the reader
        // of that parameter to refuse.
        named.Params.emplace_back(Trim(param.substr(0, eq)), Trim(param.substr(eq + 1)));
      }
    }
    if (named.Name.empty()) {
      error = "an item of \"" + std::string(text) + "\" has no name";
      return false;
    }
    out.push_back(std::move(named));
  }
  return true;
}

// The whole text must be one finite number: "1.5x" stops before the x, so ptr is not end, and
// "inf" parses but fails isfinite. On false, out may already have been written, so the caller must
// not go on with it.
bool ParseFloat(const std::string& text, float& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool ParseBool(const std::string& text, bool& out) {
  if (text == "true" || text == "1") out = true;
  else if (text == "false" || text == "0") out = false;
  else return false;
  return true;
}

// Why a binding is dropped (warned about), or a refusal (thrown through the cursor).
struct Drop {
  // Goes into the binding's warning, or into the refusal when an action's own list threw it.
  std::string Why;
};

// Keeps the processors in text order. Malformed text, an unknown parameter or a bad value fails
// through the cursor even for a binding; only an unknown processor name throws Drop and leaves the
// outcome to the caller.
std::vector<Processor> ReadProcessors(const Json::Cursor& at, std::string_view text) {
  std::vector<NamedItem> items;
  std::string error;
  if (!ParseItems(text, items, error)) at.Fail(error);
  std::vector<Processor> out;
  for (const NamedItem& item : items) {
    Processor p;
    if (item.Name == "StickDeadzone") p.Which = Processor::Kind::StickDeadzone;
    else if (item.Name == "InvertVector2") p.Which = Processor::Kind::InvertVector2;
    else if (item.Name == "Invert") p.Which = Processor::Kind::Invert;
    else if (item.Name == "ScaleVector2") p.Which = Processor::Kind::ScaleVector2;
    else throw Drop{"unknown processor \"" + item.Name + "\""};
    for (const auto& [key, value] : item.Params) {
      bool ok = false;
      // A parameter counts only for its own kind, so "x" on StickDeadzone falls through to the
      // failure at the end.
      if (p.Which == Processor::Kind::StickDeadzone && key == "min") ok = ParseFloat(value, p.Min);
      else if (p.Which == Processor::Kind::StickDeadzone && key == "max") ok = ParseFloat(value, p.Max);
      else if (p.Which == Processor::Kind::InvertVector2 && key == "invertX") ok = ParseBool(value, p.InvertX);
      else if (p.Which == Processor::Kind::InvertVector2 && key == "invertY") ok = ParseBool(value, p.InvertY);
      else if (p.Which == Processor::Kind::ScaleVector2 && key == "x") ok = ParseFloat(value, p.ScaleX);
      else if (p.Which == Processor::Kind::ScaleVector2 && key == "y") ok = ParseFloat(value, p.ScaleY);
      else at.Fail("unknown parameter \"" + key + "\" of " + item.Name);
      if (!ok) at.Fail("parameter " + key + " of " + item.Name + " has a bad value \"" + value + "\"");
    }
    // Checked after all parameters, since either bound may be given alone and must then fit the
    // other's default. min=0.9 with max=0.5 is refused, and so are equal bounds.
    if (p.Which == Processor::Kind::StickDeadzone && !(p.Min >= 0 && p.Min < p.Max))
      at.Fail("StickDeadzone needs 0 <= min < max");
    out.push_back(p);
  }
  return out;
}

// Empty text gives no press at all, which is not the same as "Press" with its default values.
std::optional<PressInteraction> ReadInteractions(const Json::Cursor& at, std::string_view text) {
  std::vector<NamedItem> items;
  std::string error;
  if (!ParseItems(text, items, error)) at.Fail(error);
  std::optional<PressInteraction> press;
  for (const NamedItem& item : items) {
    if (item.Name != "Press") throw Drop{"unknown interaction \"" + item.Name + "\""};
    // Each Press starts afresh, so "Press(pressPoint=0.3),Press" ends with the default point, not
    // 0.3.
    press.emplace();
    for (const auto& [key, value] : item.Params) {
      if (key == "pressPoint") {
        if (!ParseFloat(value, press->PressPoint) || press->PressPoint <= 0 || press->PressPoint > 1)
          at.Fail("pressPoint of Press must be a number above 0 and at most 1, not \"" + value + "\"");
      } else if (key == "behavior") {
        if (value != "0") at.Fail("Press behavior " + value + " is not supported (only 0, press only)");
      } else {
        at.Fail("unknown parameter \"" + key + "\" of Press");
      }
    }
  }
  return press;
}

// A composite's path text holds the composite itself, so it is parsed as an item list that must
// have exactly one item. Malformed text only drops the binding here, unlike in processors and
// interactions, but a bad parameter still refuses the document.
void ReadComposite(const Json::Cursor& at, const std::string& text, InputBinding& binding) {
  std::vector<NamedItem> items;
  std::string error;
  if (!ParseItems(text, items, error) || items.size() != 1) throw Drop{"malformed composite \"" + text + "\""};
  const NamedItem& item = items.front();
  if (item.Name == "1DAxis") binding.Composite = CompositeKind::Axis1D;
  else if (item.Name == "2DVector") binding.Composite = CompositeKind::Vector2D;
  else if (item.Name == "OneModifier") binding.Composite = CompositeKind::OneModifier;
  else throw Drop{"unknown composite \"" + item.Name + "\""};
  // The accepted values are single digits, so value[0] - '0' gives 0, 1 or 2. Modes 0 and 1 both
  // set Analog to false. OneModifier has no parameters and fails on any.
  for (const auto& [key, value] : item.Params) {
    if (binding.Composite == CompositeKind::Axis1D && key == "whichSideWins" &&
        (value == "0" || value == "1" || value == "2"))
      binding.WhichSideWins = value[0] - '0';
    else if (binding.Composite == CompositeKind::Vector2D && key == "mode" &&
             (value == "0" || value == "1" || value == "2"))
      binding.Analog = value == "2";
    else at.Fail("bad parameter " + key + "=" + value + " of composite " + item.Name);
  }
}

// Names are compared with case, so "Up" is not a part of a 2DVector. None accepts no part at all.
bool KnownPart(CompositeKind kind, std::string_view part) {
  switch (kind) {
    case CompositeKind::Axis1D: return part == "negative" || part == "positive";
    case CompositeKind::Vector2D: return part == "up" || part == "down" || part == "left" || part == "right";
    case CompositeKind::OneModifier: return part == "binding" || part == "modifier";
    case CompositeKind::None: return false;
  }
  return false;
}

ActionType ReadActionType(const Json::Cursor& action) {
  Json::Cursor type = action.Member("type");
  const std::string& text = type.StringRef();
  if (text == "Button") return ActionType::Button;
  if (text == "Value") return ActionType::Value;
  if (text == "PassThrough") return ActionType::PassThrough;
  type.Fail("unknown action type \"" + text + "\" (Button, Value or PassThrough)");
}

// Moves to the "name" member so that the error points there. The member exists whenever the name
// is empty, because the default used for a single action is "Action".
void RequireName(const Json::Cursor& at, const std::string& name) {
  if (name.empty()) {
    Json::Cursor member = at.Member("name");
    member.Fail("must not be empty");
  }
}

}  // namespace

// Fills assets, maps and actions directly. Each is held by a unique_ptr while it is built, so a
// throw midway frees the partial asset and no caller sees it.
class InputAssetReader {
 public:
  static std::unique_ptr<InputActionAsset> Read(const Json::Cursor& root, std::string_view fileName) {
    auto asset = std::make_unique<InputActionAsset>();
    root.ExpectObject();
    if (auto version = root.Find("version")) version->AsInt<int>(1, 1);
    asset->_name = root.String("name");
    // Schemes are only checked to be an array; their elements are not read.
    if (auto schemes = root.Find("controlSchemes")) schemes->ExpectArray();
    Json::Cursor maps = root.Member("maps");
    for (auto mapAt : maps.Elements()) {
      auto map = std::make_unique<InputActionMap>(mapAt.String("name"));
      RequireName(mapAt, map->_name);
      // The map joins the asset at the end of the loop body, so this can find only earlier maps,
      // not the one being read.
      if (asset->FindMap(map->_name)) {
        Json::Cursor name = mapAt.Member("name");
        name.Fail("a second map named \"" + map->_name + "\"");
      }
      map->_id = mapAt.String("id", "");
      Json::Cursor actions = mapAt.Member("actions");
      for (auto actionAt : actions.Elements()) ReadAction(actionAt, actionAt.String("name"), *map);
      // With nullptr for the only action, every binding that is not a part must name its action.
      if (auto bindings = mapAt.Find("bindings")) ReadBindings(*bindings, *map, nullptr, fileName);
      asset->_maps.push_back(std::move(map));
    }
    return asset;
  }

  static std::unique_ptr<InputActionAsset> ReadSingle(const Json::Cursor& at, std::string_view fileName) {
    at.ExpectObject();
    std::string name = at.String("name", "Action");
    auto asset = std::make_unique<InputActionAsset>();
    asset->_name = name;
    auto map = std::make_unique<InputActionMap>(name);
    // The name is moved only now, after the asset and the map have taken their copies.
    InputAction& action = ReadAction(at, std::move(name), *map);
    if (auto bindings = at.Find("bindings")) ReadBindings(*bindings, *map, &action, fileName);
    asset->_maps.push_back(std::move(map));
    return asset;
  }

 private:
  static InputAction& ReadAction(const Json::Cursor& actionAt, std::string name, InputActionMap& map) {
    auto action = std::make_unique<InputAction>(std::move(name), ReadActionType(actionAt));
    RequireName(actionAt, action->_name);
    if (map.FindAction(action->_name)) {
      Json::Cursor nameAt = actionAt.Member("name");
      nameAt.Fail("a second action named \"" + action->_name + "\"");
    }
    action->_id = actionAt.String("id", "");
    // The map lives on the heap, so this pointer still holds after the map's unique_ptr moves into
    // the asset.
    action->_map = &map;
    action->ExpectedControlType = actionAt.String("expectedControlType", "");
    action->InitialStateCheck = actionAt.Bool("initialStateCheck", false);
    // Bindings refer to the action, so it is not left out as a binding would be: an unknown
    // processor or interaction here becomes a refusal.
    try {
      if (auto at = actionAt.Find("processors")) action->Processors = ReadProcessors(*at, at->StringRef());
      if (auto at = actionAt.Find("interactions")) action->Press = ReadInteractions(*at, at->StringRef());
    } catch (const Drop& drop) {
      actionAt.Fail(drop.Why);
    }
    map._actions.push_back(std::move(action));
    return *map._actions.back();
  }

  // only: the one action of a single-action field, which its bindings need not name.
  static void ReadBindings(const Json::Cursor& bindings, InputActionMap& map, InputAction* only,
                           std::string_view fileName) {
    InputAction* composite = nullptr;  // the action of the composite whose parts follow
    // Set when the composite itself was dropped. Its parts are still checked for place and action,
    // then skipped; otherwise they would attach to an earlier composite of the same action.
    bool compositeDropped = false;
    for (auto at : bindings.Elements()) {
      InputBinding binding;
      binding.Name = at.String("name", "");
      binding.Path = at.String("path");
      binding.Groups = at.String("groups", "");
      binding.IsPart = at.Bool("isPartOfComposite", false);
      const bool isComposite = at.Bool("isComposite", false);
      if (isComposite && binding.IsPart) at.Fail("a binding cannot be a composite and a part at once");
      InputAction* action = nullptr;
      if (binding.IsPart) {
        // Any binding that is neither composite nor part resets composite to null, even if it is
        // then dropped, so parts must follow their composite with nothing between.
        if (!composite) at.Fail("a composite part without its composite before it");
        action = composite;
        // A part may repeat its composite's action but not change it; an empty string counts as
        // left out.
        if (auto named = at.Find("action");
            named && !named->StringRef().empty() && named->StringRef() != action->Name())
          named->Fail("a part of a composite of \"" + action->Name() + "\" names another action");
        if (compositeDropped) continue;
      } else if (only && !at.Has("action")) {
        // A binding of a single-action field that does name an action takes the other branch and
        // must find it in the map.
        action = only;
        composite = isComposite ? action : nullptr;
        compositeDropped = false;
      } else {
        Json::Cursor actionName = at.Member("action");
        action = map.FindAction(actionName.StringRef());
        if (!action) actionName.Fail("the map has no action \"" + actionName.StringRef() + "\"");
        composite = isComposite ? action : nullptr;
        compositeDropped = false;
      }
      try {
        if (auto p = at.Find("processors")) binding.Processors = ReadProcessors(*p, p->StringRef());
        if (auto i = at.Find("interactions")) binding.Press = ReadInteractions(*i, i->StringRef());
        if (isComposite) {
          ReadComposite(at, binding.Path, binding);
        } else {
          std::string why;
          binding.Parsed = ControlPath::Parse(binding.Path, &why);
          if (!binding.Parsed) throw Drop{why};
          if (binding.IsPart) {
            binding.Part = binding.Name;
            const InputBinding* owner = nullptr;
            // Walks back to the last binding that is not a part: with 2DVector, "up" and "down"
            // stored, "left" passes two parts and finds the 2DVector. This is the right owner
            // because parts of a dropped composite never get this far.
            for (auto it = action->Bindings.rbegin(); it != action->Bindings.rend(); ++it)
              if (!it->IsPart) {
                owner = &*it;
                break;
              }
            if (!owner || !KnownPart(owner->Composite, binding.Part))
              throw Drop{"unknown composite part \"" + binding.Part + "\""};
          }
        }
      } catch (const Drop& drop) {
        Log::Warning("{}: {}: binding \"{}\" of {}/{} dropped: {}", fileName, at.Path(), binding.Path, map.Name(),
                     action->Name(), drop.Why);
        // A dropped composite takes its parts with it, while a dropped part leaves the composite
        // and the other parts in place.
        if (isComposite) compositeDropped = true;
        continue;
      }
      action->Bindings.push_back(std::move(binding));
    }
  }
};

std::unique_ptr<InputActionAsset> ReadInputActionAsset(std::string_view text, std::string_view fileName) {
  // Parse is given the file name itself and stays outside the try, which adds the name only to
  // errors from reading the elements.
  nlohmann::json document = Json::Parse(text, fileName);
  try {
    return Json::Checked([&] {
      Json::Cursor root(document);
      return InputAssetReader::Read(root, fileName);
    });
  } catch (const Json::ReadError& e) {
    throw Json::ReadError(std::string(fileName) + ": " + e.what());
  }
}

std::unique_ptr<InputActionAsset> ReadSingleInputAction(const Json::Cursor& at, std::string_view fileName) {
  // Errors leave without the file name, which is used only in warnings about dropped bindings.
  return Json::Checked([&] { return InputAssetReader::ReadSingle(at, fileName); });
}

std::unique_ptr<InputActionAsset> LoadInputActionAsset(const std::filesystem::path& file, std::string* error) {
  std::string text, failure;
  if (Files::ReadText(file, text, &failure)) {
    try {
      return ReadInputActionAsset(text, file.string());
    } catch (const Json::ReadError& e) {
      failure = e.what();
    }
  }
  // A file that cannot be read and one that is refused both end here; on success error is not
  // touched.
  Log::Error("Input actions: {}", failure);
  if (error) *error = failure;
  return nullptr;
}

}  // namespace Engine::Input
