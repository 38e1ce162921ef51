#pragma once
// The one way files are read from JSON: a cursor over a parsed value that knows where it is in
// the document and reads with a type check at every step. A wrong type, a missing member, a
// number out of range or a non-finite number throws ReadError with the element path:
//
//   Json::Cursor root(document);
//   Json::Cursor objects = root.Member("objects");
//   for (auto object : objects.Elements())
//     std::string name = object.String("name", "GameObject");
//   -> ReadError "objects[2].name: expected a string"
//
// The path is only put together when an error is thrown, so a good read costs a pointer per
// step. A cursor points to the cursor it came from: children are taken from named cursors
// (the calls are lvalue-only) and must not outlive them.
//
// No nlohmann exception leaves these calls; Parse turns parse errors into a ReadError naming the
// file. Lives in the kernel because scene data reads through it. JsonTape.h reads the same way
// without building a document, for large texts read once into records.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine::Json {

// "<path>: <what>", or "<file>: <what>" for a file that does not parse.
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Documents nested deeper than this are refused before parsing (readers recurse over them).
inline constexpr int kMaxDepth = 128;

// Parses text (a leading byte-order mark tolerated); throws ReadError "<fileName>: not valid
// JSON: ..." or "<fileName>: nested deeper than 128 levels".
nlohmann::json Parse(std::string_view text, std::string_view fileName);
nlohmann::ordered_json ParseOrdered(std::string_view text, std::string_view fileName);

// Runs a reader; a JSON library exception that escapes it (a check the reader missed) becomes
// a ReadError starting with kUncheckedRead instead of ending the process.
inline constexpr std::string_view kUncheckedRead = "a value was read without its check: ";
template <typename F>
auto Checked(F&& read) -> decltype(read()) {
  try {
    return read();
  } catch (const nlohmann::json::exception& e) {
    throw ReadError(std::string(kUncheckedRead) + e.what());
  }
}

namespace Detail {
// One step of a path: a member name or an array index under a parent step. A root step may
// carry a label that starts the path ("Game.Door" + ".speed").
struct PathStep {
  const PathStep* Parent = nullptr;
  std::string_view Key;
  std::size_t Index = kNoIndex;
  static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
};
std::string FormatPath(const PathStep& step);
// The text without a leading byte-order mark; throws ReadError when it nests too deep.
std::string_view ParseableText(std::string_view text, std::string_view fileName);
[[noreturn]] void Throw(const PathStep& step, std::string_view what);
// "<path>: <value> is out of range (<min> to <max>)"
[[noreturn]] void ThrowOutOfRange(const PathStep& step, std::string_view value, std::string_view min,
                                  std::string_view max);

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
}  // namespace Detail

template <typename J>
class BasicCursor {
 public:
  // A document's root; label (kept by reference) starts every path below it.
  explicit BasicCursor(const J& value, std::string_view label = {}) : _value(&value) { _step.Key = label; }

  const J& Value() const { return *_value; }
  std::string Path() const { return Detail::FormatPath(_step); }
  [[noreturn]] void Fail(std::string_view what) const { Detail::Throw(_step, what); }

  bool IsNull() const { return _value->is_null(); }
  bool IsObject() const { return _value->is_object(); }
  bool IsArray() const { return _value->is_array(); }

  // --- this value, type-checked ---
  const std::string& StringRef() const {
    if (!_value->is_string()) Fail("expected a string");
    return _value->template get_ref<const std::string&>();
  }
  std::string AsString() const { return StringRef(); }
  bool AsBool() const {
    if (!_value->is_boolean()) Fail("expected true or false");
    return _value->template get<bool>();
  }
  // An integer (no fraction) within min..max, which default to the type's range.
  template <typename I>
    requires std::is_integral_v<I> && (!std::is_same_v<I, bool>)
  I AsInt(I min = std::numeric_limits<I>::min(), I max = std::numeric_limits<I>::max()) const {
    if (!_value->is_number_integer()) Fail("expected an integer");
    if (_value->is_number_unsigned()) {
      auto v = _value->template get<std::uint64_t>();
      if (std::cmp_less(v, min) || std::cmp_greater(v, max)) OutOfRange(std::to_string(v), min, max);
      return static_cast<I>(v);
    }
    auto v = _value->template get<std::int64_t>();
    if (std::cmp_less(v, min) || std::cmp_greater(v, max)) OutOfRange(std::to_string(v), min, max);
    return static_cast<I>(v);
  }
  // A finite number (integers included) that fits F.
  template <typename F = double>
    requires std::is_floating_point_v<F>
  F AsFloat() const {
    if (!_value->is_number()) Fail("expected a number");
    double v = _value->template get<double>();
    if (!std::isfinite(v)) Fail("expected a finite number");
    if constexpr (sizeof(F) < sizeof(double)) {
      if (std::fabs(v) > static_cast<double>(std::numeric_limits<F>::max()))
        Fail("expected a number that fits a float");
    }
    return static_cast<F>(v);
  }
  // The scalar reads by type: bool, integers (their full range), floats, strings.
  template <typename T>
  T As() const {
    if constexpr (std::is_same_v<T, bool>) return AsBool();
    else if constexpr (std::is_integral_v<T>) return AsInt<T>();
    else if constexpr (std::is_floating_point_v<T>) return AsFloat<T>();
    else if constexpr (std::is_same_v<T, std::string>) return AsString();
    else static_assert(sizeof(T) == 0, "no checked read for this type");
  }

  const BasicCursor& ExpectObject() const& {
    if (!_value->is_object()) Fail("expected an object");
    return *this;
  }
  const BasicCursor& ExpectArray() const& {
    if (!_value->is_array()) Fail("expected a list");
    return *this;
  }

  // --- members of an object ---
  // The member, or nullptr when absent; fails when this is not an object.
  const J* FindValue(std::string_view name) const {
    ExpectObject();
    auto it = _value->find(name);
    return it == _value->end() ? nullptr : &*it;
  }
  bool Has(std::string_view name) const { return FindValue(name) != nullptr; }
  // The member by a cursor; a missing one fails "<path>.name: is missing".
  BasicCursor Member(std::string_view name) const& {
    const J* member = FindValue(name);
    return BasicCursor(Required(member, name), &_step, name);
  }
  std::optional<BasicCursor> Find(std::string_view name) const& {
    const J* member = FindValue(name);
    if (!member) return std::nullopt;
    return BasicCursor(*member, &_step, name);
  }
  // A cursor for a member value found another way (a case-insensitive search, items()).
  BasicCursor Child(const J& member, std::string_view name) const& { return BasicCursor(member, &_step, name); }
  BasicCursor Member(std::string_view) const&& = delete;
  std::optional<BasicCursor> Find(std::string_view) const&& = delete;
  BasicCursor Child(const J&, std::string_view) const&& = delete;

  // Required and optional scalar members.
  template <typename T>
  T Get(std::string_view name) const {
    BasicCursor m = Member(name);
    return m.template As<T>();
  }
  template <typename T>
  T Get(std::string_view name, T fallback) const {
    const J* member = FindValue(name);
    if (!member) return fallback;
    return BasicCursor(*member, &_step, name).template As<T>();
  }
  std::string String(std::string_view name) const { return Get<std::string>(name); }
  std::string String(std::string_view name, std::string fallback) const { return Get<std::string>(name, std::move(fallback)); }
  bool Bool(std::string_view name) const { return Get<bool>(name); }
  bool Bool(std::string_view name, bool fallback) const { return Get<bool>(name, fallback); }

  // --- elements ---
  class ElementIterator {
   public:
    ElementIterator(const BasicCursor* array, std::size_t index) : _array(array), _index(index) {}
    BasicCursor operator*() const { return BasicCursor((*_array->_value)[_index], &_array->_step, _index); }
    ElementIterator& operator++() {
      ++_index;
      return *this;
    }
    bool operator!=(const ElementIterator& other) const { return _index != other._index; }

   private:
    const BasicCursor* _array;
    std::size_t _index;
  };
  struct Elements_ {
    const BasicCursor* Array;
    ElementIterator begin() const { return {Array, 0}; }
    ElementIterator end() const { return {Array, Array->_value->size()}; }
    std::size_t size() const { return Array->_value->size(); }
  };
  // The elements of a list (fails when this is not a list), each with its index in the path.
  Elements_ Elements() const& {
    ExpectArray();
    return {this};
  }
  Elements_ Elements() const&& = delete;
  std::size_t Size() const { return _value->size(); }

  class MemberIterator {
   public:
    MemberIterator(const BasicCursor* object, typename J::const_iterator it) : _object(object), _it(it) {}
    std::pair<std::string_view, BasicCursor> operator*() const {
      std::string_view key = _it.key();
      return {key, BasicCursor(*_it, &_object->_step, key)};
    }
    MemberIterator& operator++() {
      ++_it;
      return *this;
    }
    bool operator!=(const MemberIterator& other) const { return _it != other._it; }

   private:
    const BasicCursor* _object;
    typename J::const_iterator _it;
  };
  struct Members_ {
    const BasicCursor* Object;
    MemberIterator begin() const { return {Object, Object->_value->cbegin()}; }
    MemberIterator end() const { return {Object, Object->_value->cend()}; }
  };
  // The members of an object in the document's order (fails when this is not an object).
  Members_ Members() const& {
    ExpectObject();
    return {this};
  }
  Members_ Members() const&& = delete;

 private:
  BasicCursor(const J& value, const Detail::PathStep* parent, std::string_view key) : _value(&value) {
    _step.Parent = parent;
    _step.Key = key;
  }
  BasicCursor(const J& value, const Detail::PathStep* parent, std::size_t index) : _value(&value) {
    _step.Parent = parent;
    _step.Index = index;
  }
  const J& Required(const J* member, std::string_view name) const {
    if (!member) {
      Detail::PathStep missing{&_step, name};
      Detail::Throw(missing, "is missing");
    }
    return *member;
  }
  template <typename I>
  [[noreturn]] void OutOfRange(const std::string& value, I min, I max) const {
    Detail::ThrowOutOfRange(_step, value, std::to_string(min), std::to_string(max));
  }

  const J* _value;
  Detail::PathStep _step;
};

using Cursor = BasicCursor<nlohmann::json>;
using OrderedCursor = BasicCursor<nlohmann::ordered_json>;

}  // namespace Engine::Json
