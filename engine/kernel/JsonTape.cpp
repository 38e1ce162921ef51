/*
 * Records a JSON text as a flat run of entries in document order, with the characters of strings
 * and keys in one shared buffer. Tape::Parse checks the size and nesting, then hands a TapeBuilder
 * to the library's event parser, which calls it once per value, key, and start or end of a
 * container. The builder keeps a stack of open containers to count their contents and to fill in
 * where each one ends.
 */
#include "engine/kernel/JsonTape.h"

#include <fmt/format.h>

#include <limits>

namespace Engine::Json {

// The events of one parse, appended to the tape as they come.
class TapeBuilder {
 public:
  using Json = nlohmann::json;

  explicit TapeBuilder(Tape& tape) : _tape(tape) {}

  bool null() { return Value(Tape::Kind::Null); }
  bool boolean(bool value) {
    Value(Tape::Kind::Bool);
    // back() is the entry Value has just pushed, so the payload must be stored before another
    // push.
    _tape._entries.back().boolean = value;
    return true;
  }
  bool number_integer(Json::number_integer_t value) {
    Value(Tape::Kind::Integer);
    _tape._entries.back().integer = value;
    return true;
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    Value(Tape::Kind::Unsigned);
    _tape._entries.back().unsigned_ = value;
    return true;
  }
  bool number_float(Json::number_float_t value, const Json::string_t&) {
    Value(Tape::Kind::Float);
    _tape._entries.back().number = value;
    return true;
  }
  bool string(Json::string_t& value) {
    Value(Tape::Kind::String);
    PutText(value);
    return true;
  }
  bool binary(Json::binary_t&) { return false; }  // not in JSON text
  bool key(Json::string_t& value) {
    // The innermost open container is the object this key belongs to. A repeated key is counted
    // and recorded again: {"a":1,"a":2} has count 2.
    ++_tape._entries[_open.back()].count;
    Push(Tape::Kind::Key);
    PutText(value);
    return true;
  }
  bool start_object(std::size_t) { return Open(Tape::Kind::Object); }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(Tape::Kind::Array); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) {
    _error = e.what();
    return false;
  }

  const std::string& Error() const { return _error; }

 private:
  void Push(Tape::Kind kind) {
    Tape::Entry& e = _tape._entries.emplace_back();
    e.kind = kind;
  }
  // A value counts as an element of the list it is in; a member was counted at its key.
  bool Value(Tape::Kind kind) {
    if (!_open.empty() && _tape._entries[_open.back()].kind == Tape::Kind::Array) ++_tape._entries[_open.back()].count;
    Push(kind);
    return true;
  }
  void PutText(const std::string& text) {
    Tape::Entry& e = _tape._entries.back();
    // The offset is taken before the text is appended, so it marks where this text starts.
    e.end = static_cast<std::uint32_t>(_tape._strings.size());
    e.count = static_cast<std::uint32_t>(text.size());
    _tape._strings += text;
  }
  bool Open(Tape::Kind kind) {
    Value(kind);
    _open.push_back(static_cast<std::uint32_t>(_tape._entries.size() - 1));
    return true;
  }
  bool Close() {
    // The end is known only now, after the contents are recorded. For [1,{"a":2}] the entries are
    // list 0, number 1, object 2, key 3 and number 4; both containers get end 5, and the list has
    // count 2.
    _tape._entries[_open.back()].end = static_cast<std::uint32_t>(_tape._entries.size());
    _open.pop_back();
    return true;
  }

  Tape& _tape;
  // Entry indexes of the containers not yet closed, innermost last. Indexes stay valid when
  // _entries grows and moves its storage.
  std::vector<std::uint32_t> _open;
  std::string _error;
};

Tape Tape::Parse(std::string_view text, std::string_view fileName) {
  // Offsets and counts are 32-bit.
  if (text.size() > std::numeric_limits<std::uint32_t>::max() / 2)
    throw ReadError(fmt::format("{}: {} bytes, too large to read", fileName, text.size()));
  text = Detail::ParseableText(text, fileName);
  Tape tape;
  // Roughly one entry per 16 bytes of a compact text; the strings never outgrow the text.
  tape._entries.reserve(text.size() / 16 + 1);
  tape._strings.reserve(text.size() / 2);
  TapeBuilder builder(tape);
  // A false from the builder stops the parse; the half-filled tape is then discarded by the throw.
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder))
    throw ReadError(fmt::format("{}: not valid JSON: {}", fileName, builder.Error()));
  return tape;
}

}  // namespace Engine::Json
