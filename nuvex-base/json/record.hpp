#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "nuvex-base/json/codec.hpp"

// Records: a struct plus one field list written next to it, found by argument-dependent lookup:
//
//   struct IpcInfo { std::uint16_t port = 0; std::string token; std::uint32_t pid = 0; std::string version; };
//   constexpr auto json_record(std::type_identity<IpcInfo>) {
//     using json::field;
//     return json::record<IpcInfo>("IpcInfo", field("port", &IpcInfo::port), field("token", &IpcInfo::token),
//                                  field("pid", &IpcInfo::pid), field("version", &IpcInfo::version));
//   }
//
// A field's kind follows its member type (Codec<M>); field<UsizeCodec>(...) names another codec.
// A missing key is refused ("missing field `k`") unless the member is a std::optional (missing
// means absent) or the field says .or_default() (it keeps the default record's value). A record
// declared .defaulted() (or .defaulted_by(fn)) fills every missing key from its default value.
// An optional field marked .omitted_when_absent() is not written at all while it is absent.
// A whole-number field marked .bounded(b) carries the range a form of the pages may send for it;
// reading does not hold a value to it.
namespace nuvex::json {

enum class Missing { required, optional, defaulted };

namespace detail {
template <typename M>
inline constexpr bool is_optional_v = false;
template <typename X>
inline constexpr bool is_optional_v<std::optional<X>> = true;
}  // namespace detail

// The range a form may send for a whole-number field: `min` to `max` (kNoMost: no top), in `unit`
// ("count", "seconds", ...); with `up_to`, also at most the current value of that sibling key.
struct FieldBounds {
  static constexpr std::uint64_t kNoMost = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t min = 0;
  std::uint64_t max = kNoMost;
  std::string_view unit;
  std::string_view up_to = {};
  bool operator==(const FieldBounds&) const = default;
};

template <typename T, typename M, typename C>
struct FieldSpec {
  using record_type = T;
  using member_type = M;
  using codec = C;
  std::string_view key;
  M T::*member;
  Missing missing;
  bool omit_when_absent = false;
  std::optional<FieldBounds> bounds = std::nullopt;

  constexpr FieldSpec or_default() const {
    FieldSpec f = *this;
    f.missing = Missing::defaulted;
    return f;
  }
  // An absent optional value is left out of what is written instead of written as null.
  constexpr FieldSpec omitted_when_absent() const {
    static_assert(detail::is_optional_v<M>, "only an optional field can be left out");
    FieldSpec f = *this;
    f.omit_when_absent = true;
    return f;
  }
  constexpr FieldSpec bounded(const FieldBounds& b) const {
    static_assert(std::is_integral_v<M> && !std::is_same_v<M, bool>, "only a whole-number field has bounds");
    FieldSpec f = *this;
    f.bounds = b;
    return f;
  }
};

template <typename C = void, typename T, typename M>
constexpr auto field(std::string_view key, M T::*member) {
  using Chosen = std::conditional_t<std::is_void_v<C>, Codec<M>, C>;
  return FieldSpec<T, M, Chosen>{key, member, detail::is_optional_v<M> ? Missing::optional : Missing::required, false,
                                 std::nullopt};
}

template <typename T, typename... F>
struct RecordSpec {
  std::string_view name;
  std::tuple<F...> fields;
  T (*make_default)() = nullptr;
  bool default_filled = false;  // make_default is set

  // Every key is defaulted, from T{} ...
  constexpr RecordSpec defaulted() const {
    RecordSpec r = *this;
    r.make_default = [] { return T{}; };
    r.default_filled = true;
    return r;
  }
  // ... or from a default built by `fn` once per read.
  constexpr RecordSpec defaulted_by(T (*fn)()) const {
    RecordSpec r = *this;
    r.make_default = fn;
    r.default_filled = true;
    return r;
  }
};

template <typename T, typename... F>
constexpr RecordSpec<T, F...> record(std::string_view name, F... fields) {
  static_assert((std::is_same_v<typename F::record_type, T> && ...), "every field must be a member of the record");
  return RecordSpec<T, F...>{name, std::tuple<F...>(fields...), nullptr, false};
}

template <typename T>
concept HasRecord = requires { json_record(std::type_identity<T>{}); };

// The name a record goes by in messages: "struct IpcInfo", "struct variant ProxyConfig::Http".
struct StructText {
  std::string_view a = {}, b = {}, c = {}, d = {};
  std::string str() const {
    std::string s;
    s.append(a).append(b).append(c).append(d);
    return s;
  }
};

template <typename T>
struct RecordCodec {
  static constexpr auto descriptor = json_record(std::type_identity<T>{});
  static constexpr std::size_t count = std::tuple_size_v<decltype(descriptor.fields)>;

  static constexpr std::array<std::string_view, count> keys =
      std::apply([](const auto&... f) { return std::array<std::string_view, count>{f.key...}; }, descriptor.fields);
  static constexpr std::array<bool, count> defaulted = std::apply(
      [](const auto&... f) { return std::array<bool, count>{(descriptor.default_filled || f.missing == Missing::defaulted)...}; },
      descriptor.fields);

  static Status read(Input& in, T& out) { return read_as(in, out, StructText{"struct ", descriptor.name}); }

  // Reads an object or an array of the field values; `text` names the record in messages.
  static Status read_as(Input& in, T& out, const StructText& text) {
    auto t = in.peek();
    if (!t) return std::unexpected(t.error());
    if (*t == Token::object) return read_object(in, out);
    if (*t == Token::array) {
      T r = base();
      NUVEX_JSON_TRY(in.begin_array());
      NUVEX_JSON_TRY(read_elements(in, r, text));
      out = std::move(r);
      return {};
    }
    return std::unexpected(invalid_type(in, text.str()));
  }

  static Status read_object(Input& in, T& out) {
    T r = base();
    std::array<bool, count> seen{};
    NUVEX_JSON_TRY(in.begin_object());
    for (;;) {
      auto k = in.next_key();
      if (!k) return std::unexpected(k.error());
      if (!*k) break;
      std::size_t i = index_of(**k);
      if (i == count) {
        NUVEX_JSON_TRY(in.skip());
        continue;
      }
      if (seen[i]) return std::unexpected(duplicate_field(in, keys[i]));
      seen[i] = true;
      NUVEX_JSON_TRY(read_field(in, r, i, std::make_index_sequence<count>{}));
    }
    NUVEX_JSON_TRY(fill_missing(in, r, seen, std::make_index_sequence<count>{}));
    out = std::move(r);
    return {};
  }

  // Reads the fields from the elements of an array already begun, then closes it.
  static Status read_elements(Input& in, T& r, const StructText& text) {
    for (std::size_t i = 0; i < count; ++i) {
      auto more = in.element();
      if (!more) return std::unexpected(more.error());
      if (!*more) {
        for (std::size_t j = i; j < count; ++j) {
          if (!defaulted[j]) return std::unexpected(invalid_length(in, j, struct_with_elements(text.str(), count)));
        }
        return {};
      }
      NUVEX_JSON_TRY(read_field(in, r, i, std::make_index_sequence<count>{}));
    }
    return in.end_array();
  }

  static Status write(Output& out, const T& v) {
    out.begin_object();
    NUVEX_JSON_TRY(write_fields(out, v));
    out.end_object();
    return {};
  }

  // The entries of the record in field order, inside an object the caller has begun.
  static Status write_fields(Output& out, const T& v) {
    Status st{};
    std::apply(
        [&](const auto&... f) {
          (void)((st = write_field(out, v, f), static_cast<bool>(st)) && ...);
        },
        descriptor.fields);
    return st;
  }

 private:
  static T base() {
    if constexpr (descriptor.default_filled) {
      return descriptor.make_default();
    } else {
      return T{};
    }
  }

  static std::size_t index_of(std::string_view key) {
    for (std::size_t i = 0; i < count; ++i) {
      if (keys[i] == key) return i;
    }
    return count;
  }

  template <typename F>
  static Status write_field(Output& out, const T& v, const F& f) {
    if constexpr (detail::is_optional_v<typename F::member_type>) {
      if (f.omit_when_absent && !(v.*(f.member))) return {};
    }
    out.key(f.key);
    return F::codec::write(out, v.*(f.member));
  }

  template <std::size_t... I>
  static Status read_field(Input& in, T& r, std::size_t i, std::index_sequence<I...>) {
    Status st{};
    (void)((i == I ? (st = read_one(in, r, std::get<I>(descriptor.fields)), true) : false) || ...);
    return st;
  }

  template <typename F>
  static Status read_one(Input& in, T& r, const F& f) {
    return F::codec::read(in, r.*(f.member));
  }

  template <std::size_t... I>
  static Status fill_missing(Input& in, T& r, const std::array<bool, count>& seen, std::index_sequence<I...>) {
    Status st{};
    (void)((st = seen[I] ? Status{} : missing_one(in, r, std::get<I>(descriptor.fields), defaulted[I]), static_cast<bool>(st)) && ...);
    return st;
  }

  template <typename F>
  static Status missing_one(Input& in, T& r, const F& f, bool from_default) {
    if (from_default) return {};
    if (f.missing == Missing::optional) {
      r.*(f.member) = typename F::member_type{};
      return {};
    }
    return std::unexpected(missing_field(in, f.key));
  }
};

template <typename T>
  requires HasRecord<T>
struct Codec<T> : RecordCodec<T> {};

}  // namespace nuvex::json
