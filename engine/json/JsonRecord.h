#pragma once
// Records with public fields as compact JSON objects, one member per field under the field's
// name. A record type lists its fields once and then reads and writes itself:
//
//   struct Volume {
//     float Master = 0;
//     std::optional<std::string> configId;
//     static void DescribeFields(Engine::Json::RecordFields<Volume>& f) {
//       f.Add("Master", &Volume::Master).Add("configId", &Volume::configId);
//     }
//   };
//   std::string text = Engine::Json::ToJson(volume);
//   Engine::Json::ReadResult r = Engine::Json::FromJson(text, volume);
//
// Writing: texts as strings (std::optional texts as null when empty), numbers, booleans,
// enumerations as their integers, lists as arrays, text-to-text maps as objects. Floats are
// written with the shortest text that reads back to the same float ("0.8").
// Reading: the record starts as a newly constructed one, so absent members keep the
// constructor's values; unknown members are ignored; a member is found by its exact name,
// else case-insensitively. A member of the wrong type, a document that is not an object
// (null included) or malformed text fails the whole read. An enumeration value outside the
// field's range takes the field's fallback, with a warning; the rest of the record still reads.
//
// Not for scene data (the kernel's FieldList) and not for arbitrary JSON documents.
#include "engine/kernel/JsonRead.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine::Json {

using Document = nlohmann::ordered_json;

namespace Detail {
using Json::Detail::IsOptional;
using Json::Detail::IsVector;
template <typename T>
struct IsTextMap : std::false_type {};
template <>
struct IsTextMap<std::map<std::string, std::string>> : std::true_type {};

// A float as the double whose shortest text is the float's shortest text.
double WidenFloat(float value);
}  // namespace Detail

template <typename T>
struct Codec {
  static Document Write(const T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
      return value;
    } else if constexpr (std::is_enum_v<T>) {
      return static_cast<std::underlying_type_t<T>>(value);
    } else if constexpr (std::is_integral_v<T>) {
      return value;
    } else if constexpr (std::is_same_v<T, float>) {
      return Detail::WidenFloat(value);
    } else if constexpr (std::is_same_v<T, double>) {
      return value;
    } else if constexpr (Detail::IsOptional<T>::value) {
      if (!value) return nullptr;
      return Codec<typename T::value_type>::Write(*value);
    } else if constexpr (Detail::IsVector<T>::value) {
      Document array = Document::array();
      for (auto& e : value) array.push_back(Codec<typename T::value_type>::Write(e));
      return array;
    } else if constexpr (Detail::IsTextMap<T>::value) {
      Document object = Document::object();
      for (auto& [k, v] : value) object[k] = v;
      return object;
    } else {
      static_assert(sizeof(T) == 0, "no record codec for this field type");
    }
  }

  // Reads through the checked cursor: errors name the member ("Names[1]: expected a string").
  static void Read(const OrderedCursor& c, T& out) {
    if constexpr (std::is_same_v<T, std::string>) {
      if (c.IsNull()) out.clear();
      else out = c.AsString();
    } else if constexpr (std::is_enum_v<T>) {
      out = static_cast<T>(c.template AsInt<std::underlying_type_t<T>>());
    } else if constexpr (std::is_arithmetic_v<T>) {
      out = c.template As<T>();
    } else if constexpr (Detail::IsOptional<T>::value) {
      if (c.IsNull()) {
        out.reset();
        return;
      }
      typename T::value_type v{};
      Codec<typename T::value_type>::Read(c, v);
      out = std::move(v);
    } else if constexpr (Detail::IsVector<T>::value) {
      out.clear();
      for (auto e : c.Elements()) {
        typename T::value_type v{};
        Codec<typename T::value_type>::Read(e, v);
        out.push_back(std::move(v));
      }
    } else if constexpr (Detail::IsTextMap<T>::value) {
      out.clear();
      for (auto [k, v] : c.Members()) out[std::string(k)] = v.AsString();
    } else {
      static_assert(sizeof(T) == 0, "no record codec for this field type");
    }
  }
};

// Problems that did not fail the read (out-of-range enumerations), one line each.
struct ReadWarnings {
  std::vector<std::string> Lines;
};

template <typename R>
struct RecordField {
  std::string Name;
  std::function<Document(const R&)> Write;
  std::function<void(const OrderedCursor&, R&, ReadWarnings&)> Read;
};

template <typename R>
class RecordFields {
 public:
  // A field of the record or of one of its bases.
  template <typename T, typename Base>
    requires std::is_base_of_v<Base, R>
  RecordFields& Add(std::string name, T Base::*member) {
    static_assert(!std::is_enum_v<T>, "enumerations are added with AddEnum (they need their range)");
    _fields.push_back({std::move(name),
                       [member](const R& r) { return Codec<T>::Write(r.*member); },
                       [member](const OrderedCursor& c, R& r, ReadWarnings&) { Codec<T>::Read(c, r.*member); }});
    return *this;
  }

  // An enumeration whose valid values are 0 .. count - 1; any other value read takes fallback.
  template <typename E, typename Base>
    requires std::is_enum_v<E> && std::is_base_of_v<Base, R>
  RecordFields& AddEnum(std::string name, E Base::*member, std::size_t count, E fallback) {
    _fields.push_back(
        {std::move(name), [member](const R& r) { return Codec<E>::Write(r.*member); },
         [member, count, fallback](const OrderedCursor& c, R& r, ReadWarnings& warnings) {
           const Document& j = c.Value();
           if (!j.is_number_integer()) c.Fail("expected an enumeration value (integer)");
           bool inRange = !j.is_number_unsigned() || j.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX);
           std::int64_t v = inRange ? j.get<std::int64_t>() : -1;
           if (v < 0 || static_cast<std::uint64_t>(v) >= count) {
             warnings.Lines.push_back("'" + c.Path() + "' has no member " + j.dump() + "; it takes its default " +
                                      std::to_string(static_cast<std::int64_t>(fallback)));
             r.*member = fallback;
             return;
           }
           r.*member = static_cast<E>(v);
         }});
    return *this;
  }

  const std::vector<RecordField<R>>& Fields() const { return _fields; }

 private:
  std::vector<RecordField<R>> _fields;
};

template <typename R>
const RecordFields<R>& FieldsOf() {
  static const RecordFields<R> fields = [] {
    RecordFields<R> f;
    R::DescribeFields(f);
    return f;
  }();
  return fields;
}

namespace Detail {
const Document* FindMember(const Document& object, std::string_view name);
std::string Dump(const Document& document);
}  // namespace Detail

template <typename R>
Document ToDocument(const R& record) {
  Document object = Document::object();
  for (auto& field : FieldsOf<R>().Fields()) object[field.Name] = field.Write(record);
  return object;
}

// Compact JSON text of the record.
template <typename R>
std::string ToJson(const R& record) {
  return Detail::Dump(ToDocument(record));
}

struct ReadResult {
  bool Ok = false;
  std::string Error;                  // why the read failed
  std::vector<std::string> Warnings;  // values replaced by their defaults
  explicit operator bool() const { return Ok; }
};

// Replaces out with the record read from the document; out is unchanged when the read fails.
template <typename R>
ReadResult FromDocument(const Document& document, R& out) {
  ReadResult result;
  if (!document.is_object()) {
    result.Error = document.is_null() ? "the document is null, not a record" : "the document is not a JSON object";
    return result;
  }
  R record{};
  ReadWarnings warnings;
  OrderedCursor root(document);
  for (auto& field : FieldsOf<R>().Fields()) {
    const Document* member = Detail::FindMember(document, field.Name);
    if (!member) continue;
    try {
      Checked([&] { field.Read(root.Child(*member, field.Name), record, warnings); });
    } catch (const ReadError& e) {
      result.Error = std::string("member ") + e.what();
      return result;
    }
  }
  out = std::move(record);
  result.Ok = true;
  result.Warnings = std::move(warnings.Lines);
  return result;
}

// Parses text (UTF-8, a leading byte-order mark tolerated) and reads the record from it.
ReadResult Parse(std::string_view text, Document& document);

template <typename R>
ReadResult FromJson(std::string_view text, R& out) {
  Document document;
  if (ReadResult parsed = Parse(text, document); !parsed) return parsed;
  return FromDocument(document, out);
}

}  // namespace Engine::Json
