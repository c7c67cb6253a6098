#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "nuvex-base/json/codec.hpp"
#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/record.hpp"
#include "nuvex-base/json/tagged_union.hpp"

// Shapes: what a record's JSON looks like, read off the same descriptors the codec uses, for
// tools that describe records to other languages (the pages' TypeScript types). describe<T>(c)
// gives the shape of a T and enters every named record, enumeration and union it reaches into the
// catalog `c`, in the order first met.
//
// A field with its own codec is described by that codec's `static shape::Shape shape(Catalog&)`
// when it has one, else by its member's type. A type with a codec of its own and no shape is
// described as any JSON.
namespace nuvex::json::shape {

enum class Kind : std::uint8_t {
  boolean,
  integer,  // word: "u8" .. "u64", "i8" .. "i64", "usize"
  number,   // word: "f32", "f64"; a non-finite value is written as null
  string,   // word: "path", "url" or empty
  any,      // any JSON value
  object,   // any JSON object
  optional, // args[0] or null
  list,     // of args[0]
  map,      // object of text to text
  pair,     // [args[0], args[1]]
  named,    // the catalog's record, enumeration or union `name`
};

struct Shape {
  Kind kind = Kind::any;
  std::string word;  // integer and number widths, string kinds
  std::string name;  // for named
  std::vector<Shape> args;

  bool operator==(const Shape&) const = default;
};

struct FieldShape {
  std::string key;
  Shape shape;
  Missing missing = Missing::required;  // on reading
  bool omitted_when_absent = false;     // on writing
};

struct RecordShape {
  std::string name;
  std::vector<FieldShape> fields;
  bool defaulted = false;  // every key may be missing on reading
};

struct EnumShape {
  std::string name;
  std::vector<std::string> names;
};

enum class VariantForm : std::uint8_t { unit, content, record };

struct VariantShape {
  std::string name;
  VariantForm form = VariantForm::unit;
  Shape content;  // for content; for record the named record
};

struct UnionShape {
  std::string name;
  Tagging tagging = Tagging::adjacent;
  std::string tag, content;
  std::vector<VariantShape> variants;
};

using Entry = std::variant<RecordShape, EnumShape, UnionShape>;

std::string_view entry_name(const Entry& e);

// The named shapes met so far. Two different C++ types under one name are a fault of the
// descriptors: the first is kept and the clash is listed.
class Catalog {
 public:
  // A slot for `name` when it is new (the caller then fills it); nothing when it is already there.
  // Entered before its parts, so a record comes before the records it holds.
  std::optional<std::size_t> enter(std::string_view name, const void* type);
  void fill(std::size_t slot, Entry entry) { entries_[slot] = std::move(entry); }
  const std::vector<Entry>& entries() const { return entries_; }
  const std::vector<std::string>& clashes() const { return clashes_; }

 private:
  std::vector<Entry> entries_;
  std::map<std::string, const void*, std::less<>> types_;
  std::vector<std::string> clashes_;
};

template <typename T>
Shape describe(Catalog& c);

namespace detail {

template <typename T>
inline constexpr char type_id = 0;

template <typename C>
concept HasShape = requires(Catalog& c) {
  { C::shape(c) } -> std::same_as<Shape>;
};

template <typename T>
inline constexpr bool is_vector_v = false;
template <typename X>
inline constexpr bool is_vector_v<std::vector<X>> = true;
template <typename T>
inline constexpr bool is_pair_v = false;
template <typename A, typename B>
inline constexpr bool is_pair_v<std::pair<A, B>> = true;
template <typename T>
inline constexpr bool is_text_map_v = false;
template <typename Cmp>
inline constexpr bool is_text_map_v<std::map<std::string, std::string, Cmp>> = true;
template <typename C>
inline constexpr bool is_optional_codec_v = false;
template <typename I>
inline constexpr bool is_optional_codec_v<OptionalCodec<I>> = true;
template <typename C>
struct OptionalInner;
template <typename I>
struct OptionalInner<OptionalCodec<I>> {
  using type = I;
};

inline Shape leaf(Kind k, std::string_view word = {}) { return Shape{k, std::string(word), {}, {}}; }
inline Shape wrap(Kind k, Shape inner) { return Shape{k, {}, {}, {std::move(inner)}}; }
inline Shape named(std::string_view name) { return Shape{Kind::named, {}, std::string(name), {}}; }

// The shape of a value read by codec C into a member of type M.
template <typename C, typename M>
Shape describe_codec(Catalog& c) {
  if constexpr (HasShape<C>) {
    return C::shape(c);
  } else if constexpr (is_optional_codec_v<C> && !std::is_same_v<C, Codec<M>>) {
    return wrap(Kind::optional, describe_codec<typename OptionalInner<C>::type, typename M::value_type>(c));
  } else {
    return describe<M>(c);
  }
}

template <typename T>
std::vector<FieldShape> record_fields(Catalog& c) {
  constexpr auto descriptor = json_record(std::type_identity<T>{});
  std::vector<FieldShape> out;
  std::apply(
      [&](const auto&... f) {
        (out.push_back(FieldShape{std::string(f.key),
                                  describe_codec<typename std::remove_cvref_t<decltype(f)>::codec,
                                                 typename std::remove_cvref_t<decltype(f)>::member_type>(c),
                                  descriptor.default_filled ? Missing::defaulted : f.missing, f.omit_when_absent}),
         ...);
      },
      descriptor.fields);
  return out;
}

template <typename U>
UnionShape union_shape(Catalog& c) {
  constexpr auto descriptor = json_union(std::type_identity<U>{});
  UnionShape u{std::string(descriptor.name), descriptor.tagging, std::string(descriptor.tag),
               std::string(descriptor.content), {}};
  std::apply(
      [&](const auto&... v) {
        (
            [&] {
              using V = std::remove_cvref_t<decltype(v)>;
              using A = typename V::type;
              if constexpr (json::detail::is_unit_variant<V>) {
                u.variants.push_back(VariantShape{std::string(v.name), VariantForm::unit, {}});
              } else if constexpr (json::detail::is_record_variant<V>) {
                u.variants.push_back(VariantShape{std::string(v.name), VariantForm::record, describe<A>(c)});
              } else {
                using M = std::remove_cvref_t<decltype(std::declval<A&>().*(v.member))>;
                u.variants.push_back(
                    VariantShape{std::string(v.name), VariantForm::content, describe_codec<typename V::codec, M>(c)});
              }
            }(),
            ...);
      },
      descriptor.variants);
  return u;
}

}  // namespace detail

// The fields of record T in order, without entering T itself (a command's arguments).
template <typename T>
std::vector<FieldShape> fields_of(Catalog& c) {
  return detail::record_fields<T>(c);
}

template <typename T>
Shape describe(Catalog& c) {
  using namespace detail;
  if constexpr (std::is_same_v<T, bool>) {
    return leaf(Kind::boolean);
  } else if constexpr (std::is_integral_v<T>) {
    return leaf(Kind::integer, Codec<T>::word);
  } else if constexpr (std::is_same_v<T, float>) {
    return leaf(Kind::number, "f32");
  } else if constexpr (std::is_same_v<T, double>) {
    return leaf(Kind::number, "f64");
  } else if constexpr (std::is_same_v<T, std::string>) {
    return leaf(Kind::string);
  } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
    return leaf(Kind::string, "path");
  } else if constexpr (std::is_same_v<T, UrlText>) {
    return leaf(Kind::string, "url");
  } else if constexpr (json::detail::is_optional_v<T>) {
    return wrap(Kind::optional, describe<typename T::value_type>(c));
  } else if constexpr (is_vector_v<T>) {
    return wrap(Kind::list, describe<typename T::value_type>(c));
  } else if constexpr (is_text_map_v<T>) {
    return leaf(Kind::map);
  } else if constexpr (is_pair_v<T>) {
    return Shape{Kind::pair, {}, {}, {describe<typename T::first_type>(c), describe<typename T::second_type>(c)}};
  } else if constexpr (HasEnum<T>) {
    constexpr auto d = json_enum(std::type_identity<T>{});
    if (auto slot = c.enter(d.type_name, &type_id<T>)) {
      EnumShape e{std::string(d.type_name), {}};
      for (auto n : d.names) e.names.emplace_back(n);
      c.fill(*slot, std::move(e));
    }
    return named(d.type_name);
  } else if constexpr (HasRecord<T>) {
    constexpr auto d = json_record(std::type_identity<T>{});
    if (auto slot = c.enter(d.name, &type_id<T>)) {
      RecordShape r{std::string(d.name), record_fields<T>(c), d.default_filled};
      c.fill(*slot, std::move(r));
    }
    return named(d.name);
  } else if constexpr (HasUnion<T>) {
    constexpr auto d = json_union(std::type_identity<T>{});
    if (auto slot = c.enter(d.name, &type_id<T>)) c.fill(*slot, union_shape<T>(c));
    return named(d.name);
  } else if constexpr (HasShape<Codec<T>>) {
    return Codec<T>::shape(c);
  } else {
    return leaf(Kind::any);
  }
}

// An enumeration of names that a codec writes by hand (a kind read by its stored name).
Shape enumeration_shape(Catalog& c, std::string_view name, const void* type, const std::vector<std::string>& names);

}  // namespace nuvex::json::shape
