#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

// The in-memory JSON document. A number is exactly one of three kinds: an unsigned 64-bit
// integer (any integer from 0 up that fits), a signed 64-bit integer (negative integers only) or a
// finite 64-bit float (everything else, minus zero and integers beyond 64 bits included). Objects
// hold one entry per key in ascending byte order of the keys; setting a present key replaces it.
namespace nuvex::json {

class Value;
using Array = std::vector<Value>;
// std::less<> on std::string compares bytes as unsigned char: "Zeta" < "alpha", "a" < "ab".
using Object = std::map<std::string, Value, std::less<>>;

enum class Kind { null, boolean, u64, i64, f64, string, array, object };

// The name of a kind, for messages and debugging ("null", "boolean", "u64", ...).
std::string_view kind_name(Kind kind);

class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Value(T n) {
    if constexpr (std::is_signed_v<T>) {
      if (n < 0) {
        data_ = static_cast<std::int64_t>(n);
        return;
      }
    }
    data_ = static_cast<std::uint64_t>(n);
  }
  // A float that is not finite becomes null: a value tree never holds NaN or an infinity.
  Value(double d);
  Value(float f) : Value(static_cast<double>(f)) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(Array a) : data_(std::move(a)) {}
  Value(Object o) : data_(std::move(o)) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_null() const { return kind() == Kind::null; }
  bool is_bool() const { return kind() == Kind::boolean; }
  bool is_number() const { return kind() == Kind::u64 || kind() == Kind::i64 || kind() == Kind::f64; }
  bool is_string() const { return kind() == Kind::string; }
  bool is_array() const { return kind() == Kind::array; }
  bool is_object() const { return kind() == Kind::object; }

  // Typed access: a pointer to the held value, or null when the node is of another kind.
  const bool* as_bool() const { return std::get_if<bool>(&data_); }
  const std::uint64_t* as_u64() const { return std::get_if<std::uint64_t>(&data_); }
  const std::int64_t* as_i64() const { return std::get_if<std::int64_t>(&data_); }
  const double* as_f64() const { return std::get_if<double>(&data_); }
  const std::string* as_string() const { return std::get_if<std::string>(&data_); }
  const Array* as_array() const { return std::get_if<Array>(&data_); }
  const Object* as_object() const { return std::get_if<Object>(&data_); }
  std::string* as_string() { return std::get_if<std::string>(&data_); }
  Array* as_array() { return std::get_if<Array>(&data_); }
  Object* as_object() { return std::get_if<Object>(&data_); }

  // The entry under `key` of an object node, or null when absent or not an object.
  const Value* find(std::string_view key) const;

  // Structural equality; floats compare by value (so 0.0 equals -0.0) and the number kinds are
  // distinct (the u64 1 is not the f64 1.0).
  friend bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

 private:
  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object> data_;
};

}  // namespace nuvex::json
