#pragma once
// A parsed JSON text kept flat: one event parse (no document of heap nodes) records every value
// in one array and every string in one buffer, and TapeCursor reads it with the same checks,
// the same error texts and the same element paths as Cursor. For large files read once into
// records (graph texts), where building and freeing a document is most of the read.
//
// Syntax errors, the nesting limit and the byte-order mark are as Parse's. A key given twice
// in one object reads as its last value, as in a parsed document.
#include "engine/kernel/JsonRead.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Json {

class Tape {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Integer, Unsigned, Float, String, Key, Object, Array };
  struct Entry {
    Kind kind = Kind::Null;
    // Objects and lists: their member or element count. Strings and keys: their length.
    std::uint32_t count = 0;
    // Objects and lists: the index one past their last entry. Strings and keys: their offset.
    std::uint32_t end = 0;
    union {
      bool boolean;
      std::int64_t integer;
      std::uint64_t unsigned_;
      double number;
    };
  };

  // Throws ReadError as Parse does.
  static Tape Parse(std::string_view text, std::string_view fileName);

  const Entry& At(std::uint32_t index) const { return _entries[index]; }
  std::string_view Text(const Entry& e) const { return std::string_view(_strings).substr(e.end, e.count); }
  // The index after the value at index (and everything inside it).
  std::uint32_t After(std::uint32_t index) const {
    const Entry& e = _entries[index];
    return e.kind == Kind::Object || e.kind == Kind::Array ? e.end : index + 1;
  }

 private:
  friend class TapeBuilder;
  std::vector<Entry> _entries;
  std::string _strings;
};

class TapeCursor {
 public:
  // The root of a tape; label (kept by reference) starts every path below it.
  explicit TapeCursor(const Tape& tape, std::string_view label = {}) : _tape(&tape), _index(0) { _step.Key = label; }

  std::string Path() const { return Detail::FormatPath(_step); }
  [[noreturn]] void Fail(std::string_view what) const { Detail::Throw(_step, what); }

  bool IsNull() const { return Entry().kind == Tape::Kind::Null; }
  bool IsObject() const { return Entry().kind == Tape::Kind::Object; }
  bool IsArray() const { return Entry().kind == Tape::Kind::Array; }

  std::string AsString() const {
    if (Entry().kind != Tape::Kind::String) Fail("expected a string");
    return std::string(_tape->Text(Entry()));
  }
  bool AsBool() const {
    if (Entry().kind != Tape::Kind::Bool) Fail("expected true or false");
    return Entry().boolean;
  }
  template <typename I>
    requires std::is_integral_v<I> && (!std::is_same_v<I, bool>)
  I AsInt(I min = std::numeric_limits<I>::min(), I max = std::numeric_limits<I>::max()) const {
    const Tape::Entry& e = Entry();
    if (e.kind == Tape::Kind::Unsigned) {
      std::uint64_t v = e.unsigned_;
      if (std::cmp_less(v, min) || std::cmp_greater(v, max)) OutOfRange(std::to_string(v), min, max);
      return static_cast<I>(v);
    }
    if (e.kind != Tape::Kind::Integer) Fail("expected an integer");
    std::int64_t v = e.integer;
    if (std::cmp_less(v, min) || std::cmp_greater(v, max)) OutOfRange(std::to_string(v), min, max);
    return static_cast<I>(v);
  }
  template <typename F = double>
    requires std::is_floating_point_v<F>
  F AsFloat() const {
    const Tape::Entry& e = Entry();
    double v;
    if (e.kind == Tape::Kind::Float) v = e.number;
    else if (e.kind == Tape::Kind::Integer) v = static_cast<double>(e.integer);
    else if (e.kind == Tape::Kind::Unsigned) v = static_cast<double>(e.unsigned_);
    else Fail("expected a number");
    if (!std::isfinite(v)) Fail("expected a finite number");
    if constexpr (sizeof(F) < sizeof(double)) {
      if (std::fabs(v) > static_cast<double>(std::numeric_limits<F>::max()))
        Fail("expected a number that fits a float");
    }
    return static_cast<F>(v);
  }

  const TapeCursor& ExpectObject() const& {
    if (!IsObject()) Fail("expected an object");
    return *this;
  }
  const TapeCursor& ExpectArray() const& {
    if (!IsArray()) Fail("expected a list");
    return *this;
  }

  // The member (its last value when the key repeats), or nothing; fails when this is not an
  // object.
  std::optional<TapeCursor> Find(std::string_view name) const& {
    ExpectObject();
    std::uint32_t found = 0;
    const Tape::Entry& object = Entry();
    for (std::uint32_t i = _index + 1; i < object.end; i = _tape->After(i + 1))
      if (_tape->Text(_tape->At(i)) == name) found = i + 1;
    if (!found) return std::nullopt;
    return TapeCursor(*_tape, found, &_step, name);
  }
  std::optional<TapeCursor> Find(std::string_view) const&& = delete;

  class ElementIterator {
   public:
    ElementIterator(const TapeCursor* array, std::uint32_t index, std::size_t number)
        : _array(array), _index(index), _number(number) {}
    TapeCursor operator*() const { return TapeCursor(*_array->_tape, _index, &_array->_step, _number); }
    ElementIterator& operator++() {
      _index = _array->_tape->After(_index);
      ++_number;
      return *this;
    }
    bool operator!=(const ElementIterator& other) const { return _number != other._number; }

   private:
    const TapeCursor* _array;
    std::uint32_t _index;
    std::size_t _number;
  };
  struct Elements_ {
    const TapeCursor* Array;
    ElementIterator begin() const { return {Array, Array->_index + 1, 0}; }
    ElementIterator end() const { return {Array, Array->Entry().end, Array->Size()}; }
    std::size_t size() const { return Array->Size(); }
  };
  // The elements of a list (fails when this is not a list), each with its index in the path.
  Elements_ Elements() const& {
    ExpectArray();
    return {this};
  }
  Elements_ Elements() const&& = delete;
  // Members of an object, elements of a list; 0 for any other value.
  std::size_t Size() const { return IsObject() || IsArray() ? Entry().count : 0; }

 private:
  TapeCursor(const Tape& tape, std::uint32_t index, const Detail::PathStep* parent, std::string_view key)
      : _tape(&tape), _index(index) {
    _step.Parent = parent;
    _step.Key = key;
  }
  TapeCursor(const Tape& tape, std::uint32_t index, const Detail::PathStep* parent, std::size_t number)
      : _tape(&tape), _index(index) {
    _step.Parent = parent;
    _step.Index = number;
  }
  const Tape::Entry& Entry() const { return _tape->At(_index); }
  template <typename I>
  [[noreturn]] void OutOfRange(const std::string& value, I min, I max) const {
    Detail::ThrowOutOfRange(_step, value, std::to_string(min), std::to_string(max));
  }

  const Tape* _tape;
  std::uint32_t _index;
  Detail::PathStep _step;
};

}  // namespace Engine::Json
