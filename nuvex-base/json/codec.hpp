#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nuvex-base/json/input.hpp"
#include "nuvex-base/json/messages.hpp"
#include "nuvex-base/json/output.hpp"
#include "nuvex-base/json/url_field.hpp"

// Field kinds. Codec<T> reads a T from either road and writes it to any output:
//   static Status read(Input& in, T& out);      // out is left alone on failure
//   static Status write(Output& out, const T& v);
// Records, enumerations and tagged unions get theirs from their descriptors (record.hpp,
// enumeration.hpp, tagged_union.hpp); a field may name another codec with the same two
// functions (UsizeCodec, or an owner's own rule).
namespace nuvex::json {

#define NUVEX_JSON_TRY(expr)                                                 \
  do {                                                                       \
    if (auto nuvex_json_st_ = (expr); !nuvex_json_st_)                       \
      return std::unexpected(std::move(nuvex_json_st_).error());             \
  } while (0)

template <typename T>
struct Codec;

namespace detail {
Status read_unsigned(Input& in, std::uint64_t max, std::string_view word, std::uint64_t& out);
Status read_signed(Input& in, std::int64_t min, std::int64_t max, std::string_view word, std::int64_t& out);
Status read_float(Input& in, bool f32, double& out);
}  // namespace detail

template <>
struct Codec<bool> {
  static Status read(Input& in, bool& out);
  static Status write(Output& out, bool v) {
    out.boolean(v);
    return {};
  }
};

// u8, u16, u32, u64: an integer of either integer kind within range; floats and strings refused.
template <typename U>
  requires(std::is_unsigned_v<U> && !std::is_same_v<U, bool>)
struct Codec<U> {
  static constexpr std::string_view word = sizeof(U) == 1 ? "u8" : sizeof(U) == 2 ? "u16" : sizeof(U) == 4 ? "u32" : "u64";
  static Status read(Input& in, U& out) {
    std::uint64_t v = 0;
    NUVEX_JSON_TRY(detail::read_unsigned(in, static_cast<std::uint64_t>(static_cast<U>(-1)), word, v));
    out = static_cast<U>(v);
    return {};
  }
  static Status write(Output& out, U v) {
    out.u64(v);
    return {};
  }
};

// i8, i16, i32, i64: an integer of either integer kind within range; floats and strings refused.
template <typename S>
  requires(std::is_signed_v<S> && std::is_integral_v<S>)
struct Codec<S> {
  static constexpr std::string_view word = sizeof(S) == 1 ? "i8" : sizeof(S) == 2 ? "i16" : sizeof(S) == 4 ? "i32" : "i64";
  static Status read(Input& in, S& out) {
    std::int64_t v = 0;
    NUVEX_JSON_TRY(detail::read_signed(in, std::numeric_limits<S>::min(), std::numeric_limits<S>::max(), word, v));
    out = static_cast<S>(v);
    return {};
  }
  static Status write(Output& out, S v) {
    if (v < 0) {
      out.i64(v);
    } else {
      out.u64(static_cast<std::uint64_t>(v));
    }
    return {};
  }
};

// An index or count: a u64 that messages call "usize".
struct UsizeCodec {
  static Status read(Input& in, std::uint64_t& out) { return detail::read_unsigned(in, UINT64_MAX, "usize", out); }
  static Status write(Output& out, std::uint64_t v) {
    out.u64(v);
    return {};
  }
};

// Floats: any number. A number beyond f32's range is refused for an f32 field, so a stored
// document never holds an infinity that would be written as null and not read back.
template <>
struct Codec<float> {
  static Status read(Input& in, float& out);
  static Status write(Output& out, float v) {
    out.f64(v, FloatWidth::f32);
    return {};
  }
};

template <>
struct Codec<double> {
  static Status read(Input& in, double& out);
  static Status write(Output& out, double v) {
    out.f64(v, FloatWidth::f64);
    return {};
  }
};

template <>
struct Codec<std::string> {
  static Status read(Input& in, std::string& out);
  static Status write(Output& out, const std::string& v) {
    out.string(v);
    return {};
  }
};

// A file-system path: a JSON string ("path string"); writing a path whose text is not UTF-8
// fails the whole write.
template <>
struct Codec<std::filesystem::path> {
  static Status read(Input& in, std::filesystem::path& out);
  static Status write(Output& out, const std::filesystem::path& v);
};

// A URL: a string that parses as an absolute URL ("a string representing an URL").
template <>
struct Codec<UrlText> {
  static Status read(Input& in, UrlText& out);
  static Status write(Output& out, const UrlText& v) {
    out.string(v.href);
    return {};
  }
};

// Any JSON, kept as a tree.
template <>
struct Codec<Value> {
  static Status read(Input& in, Value& out);
  static Status write(Output& out, const Value& v) {
    out.value(v);
    return {};
  }
};

// Optional: null is absent; anything else is read by the inner kind.
template <typename Inner>
struct OptionalCodec {
  template <typename T>
  static Status read(Input& in, std::optional<T>& out) {
    auto t = in.peek();
    if (!t) return std::unexpected(t.error());
    if (*t == Token::null) {
      NUVEX_JSON_TRY(in.null());
      out.reset();
      return {};
    }
    T v{};
    NUVEX_JSON_TRY(Inner::read(in, v));
    out = std::move(v);
    return {};
  }
  template <typename T>
  static Status write(Output& out, const std::optional<T>& v) {
    if (!v) {
      out.null();
      return {};
    }
    return Inner::write(out, *v);
  }
};

template <typename T>
struct Codec<std::optional<T>> : OptionalCodec<Codec<T>> {};

namespace detail {
// Room reserved before reading a list: the announced length, but never more than 1 MiB.
template <typename T>
std::size_t list_reservation(std::optional<std::size_t> announced) {
  constexpr std::size_t cap = (std::size_t{1} << 20) / (sizeof(T) == 0 ? 1 : sizeof(T));
  return announced ? std::min(*announced, cap) : 0;
}
}  // namespace detail

// A list: an array ("a sequence"), each element by the element kind; one refused element
// refuses the list.
template <typename Elem>
struct ListCodec {
  template <typename T>
  static Status read(Input& in, std::vector<T>& out) {
    auto t = in.peek();
    if (!t) return std::unexpected(t.error());
    if (*t != Token::array) return std::unexpected(invalid_type(in, "a sequence"));
    std::vector<T> items;
    items.reserve(detail::list_reservation<T>(in.size_hint()));
    NUVEX_JSON_TRY(in.begin_array());
    for (;;) {
      auto more = in.element();
      if (!more) return std::unexpected(more.error());
      if (!*more) break;
      T v{};
      NUVEX_JSON_TRY(Elem::read(in, v));
      items.push_back(std::move(v));
    }
    out = std::move(items);
    return {};
  }
  template <typename T>
  static Status write(Output& out, const std::vector<T>& v) {
    out.begin_array();
    for (const T& e : v) NUVEX_JSON_TRY(Elem::write(out, e));
    out.end_array();
    return {};
  }
};

template <typename T>
struct Codec<std::vector<T>> : ListCodec<Codec<T>> {};

// A map from text to text: an object whose values are strings ("a map"); a repeated key keeps
// the value given last; written in ascending byte order of the keys.
template <typename Cmp>
struct Codec<std::map<std::string, std::string, Cmp>> {
  using Map = std::map<std::string, std::string, Cmp>;
  static Status read(Input& in, Map& out) {
    auto t = in.peek();
    if (!t) return std::unexpected(t.error());
    if (*t != Token::object) return std::unexpected(invalid_type(in, "a map"));
    Map m;
    NUVEX_JSON_TRY(in.begin_object());
    for (;;) {
      auto k = in.next_key();
      if (!k) return std::unexpected(k.error());
      if (!*k) break;
      std::string v;
      NUVEX_JSON_TRY(Codec<std::string>::read(in, v));
      m.insert_or_assign(std::move(**k), std::move(v));
    }
    out = std::move(m);
    return {};
  }
  static Status write(Output& out, const Map& m) {
    out.begin_object();
    for (const auto& [k, v] : m) {
      out.key(k);
      out.string(v);
    }
    out.end_object();
    return {};
  }
};

// A pair: an array of exactly two elements ("a tuple of size 2").
template <typename First, typename Second>
struct PairCodec {
  template <typename A, typename B>
  static Status read(Input& in, std::pair<A, B>& out) {
    static constexpr std::string_view expected = "a tuple of size 2";
    auto t = in.peek();
    if (!t) return std::unexpected(t.error());
    if (*t != Token::array) return std::unexpected(invalid_type(in, expected));
    std::pair<A, B> p{};
    NUVEX_JSON_TRY(in.begin_array());
    auto more = in.element();
    if (!more) return std::unexpected(more.error());
    if (!*more) return std::unexpected(invalid_length(in, 0, expected));
    NUVEX_JSON_TRY(First::read(in, p.first));
    more = in.element();
    if (!more) return std::unexpected(more.error());
    if (!*more) return std::unexpected(invalid_length(in, 1, expected));
    NUVEX_JSON_TRY(Second::read(in, p.second));
    NUVEX_JSON_TRY(in.end_array());
    out = std::move(p);
    return {};
  }
  template <typename A, typename B>
  static Status write(Output& out, const std::pair<A, B>& p) {
    out.begin_array();
    NUVEX_JSON_TRY(First::write(out, p.first));
    NUVEX_JSON_TRY(Second::write(out, p.second));
    out.end_array();
    return {};
  }
};

template <typename A, typename B>
struct Codec<std::pair<A, B>> : PairCodec<Codec<A>, Codec<B>> {};

}  // namespace nuvex::json
