#pragma once
// Header fields in the order they came, looked up by name without regard to case.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

class HttpHeaders {
 public:
  HttpHeaders() = default;
  HttpHeaders(std::initializer_list<std::pair<std::string, std::string>> fields) : _fields(fields) {}

  void Add(std::string name, std::string value) { _fields.emplace_back(std::move(name), std::move(value)); }
  // The first field of that name.
  std::optional<std::string> Get(std::string_view name) const;
  bool Has(std::string_view name) const { return Get(name).has_value(); }
  const std::vector<std::pair<std::string, std::string>>& Fields() const { return _fields; }
  bool Empty() const { return _fields.empty(); }
  void Clear() { _fields.clear(); }

 private:
  std::vector<std::pair<std::string, std::string>> _fields;
};

}  // namespace Engine
