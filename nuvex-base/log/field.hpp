#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

namespace nuvex::log {

// One named value attached to a log event. A secret field keeps its value out of every line.
struct Field {
  std::string key;
  std::string value;
  bool secret = false;

  Field(std::string_view k, std::string_view v) : key(k), value(v) {}
  Field(std::string_view k, const char* v) : key(k), value(v) {}
  Field(std::string_view k, const std::string& v) : key(k), value(v) {}
  template <typename T>
    requires(std::is_arithmetic_v<T> && !std::same_as<T, bool>)
  Field(std::string_view k, T v) : key(k), value(fmt::to_string(v)) {}
  Field(std::string_view k, bool v) : key(k), value(v ? "true" : "false") {}

  // The text written for this field: `key=value`, with the value quoted when it holds spaces,
  // quotes or '=', and the mask in place of a secret.
  std::string text() const;
};

// A field whose value never reaches a log line.
inline Field secret(std::string_view key, std::string_view value) {
  Field f(key, value);
  f.secret = true;
  return f;
}

}  // namespace nuvex::log
