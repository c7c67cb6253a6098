/*
 * Reads and writes a std::variant-like type as JSON, driven by a compile-time list of its
 * variants. On reading, the tag text becomes an index, with_variant turns that index back into the
 * matching descriptor, and the descriptor's type selects how the payload is decoded. Keys may come
 * in any order, so a payload that cannot be decoded yet is kept as a tree and replayed through a
 * ValueInput once the variant is known. The result is built aside and reaches the caller's object
 * only after the whole read succeeded. Descriptors must follow the order of the variant's
 * alternatives.
 */
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/record.hpp"
#include "nuvex-base/json/value_input.hpp"

// Unions whose variants carry data. The union type is (or derives from) std::variant of one
// type per variant; its descriptor lists the variants with their JSON name and their internal
// name (used in messages: "unit variant PostAction::Exit", "struct variant ProxyConfig::Http"):
//
//   unit_variant<A>("none", "None")                  a name and nothing else
//   content_variant("command", "Command", &A::text)  adjacent content read by the member's kind
//   record_variant<A>("http", "Http")                the keys of record A (A has json_record)
//
//   constexpr auto json_union(std::type_identity<PostAction>) {
//     return json::adjacent_union<PostAction>("PostAction", "type", "value", unit_variant<post::None>("none", "None"), ...);
//   }
//   constexpr auto json_union(std::type_identity<ProxyConfig>) {
//     return json::internal_union<ProxyConfig>("ProxyConfig", "type", unit_variant<proxy::None>("none", "None"), ...);
//   }
namespace nuvex::json {

template <typename A>
struct UnitVariant {
  using type = A;
  std::string_view name, internal;
};

template <typename A, typename M, typename C>
struct ContentVariant {
  using type = A;
  using codec = C;
  std::string_view name, internal;
  M A::*member;
};

template <typename A>
struct RecordVariant {
  using type = A;
  std::string_view name, internal;
};

template <typename A>
constexpr UnitVariant<A> unit_variant(std::string_view name, std::string_view internal) {
  return {name, internal};
}

// C comes first so that a caller can name a codec and still have A and M deduced from the member
// pointer; left out, it stays void and the member type's own Codec is chosen.
template <typename C = void, typename A, typename M>
constexpr auto content_variant(std::string_view name, std::string_view internal, M A::*member) {
  using Chosen = std::conditional_t<std::is_void_v<C>, Codec<M>, C>;
  return ContentVariant<A, M, Chosen>{name, internal, member};
}

template <typename A>
constexpr RecordVariant<A> record_variant(std::string_view name, std::string_view internal) {
  return {name, internal};
}

// `untagged` names no descriptor here: it is the shape of an owner's codec that tries each
// variant's content in turn (a text, then an object), for tools that describe records.
enum class Tagging { adjacent, internal, untagged };

// Holds only views and plain data, so a whole union can be one constexpr value; the names must
// outlive it, as string literals do.
template <typename U, typename... V>
struct UnionSpec {
  Tagging tagging;
  std::string_view name, tag, content;
  std::tuple<V...> variants;
};

template <typename U, typename... V>
constexpr UnionSpec<U, V...> adjacent_union(std::string_view name, std::string_view tag, std::string_view content, V... variants) {
  return {Tagging::adjacent, name, tag, content, std::tuple<V...>(variants...)};
}

// Takes no content key, because a record's keys stand beside the tag in the same object.
template <typename U, typename... V>
constexpr UnionSpec<U, V...> internal_union(std::string_view name, std::string_view tag, V... variants) {
  return {Tagging::internal, name, tag, {}, std::tuple<V...>(variants...)};
}

// The call is found by argument-dependent lookup through U, so the descriptor function belongs in
// U's own namespace.
template <typename U>
concept HasUnion = requires { json_union(std::type_identity<U>{}); };

namespace detail {
// These two traits pick the branch in the codec's lambdas; a descriptor that matches neither is
// handled as a content variant.
template <typename V>
inline constexpr bool is_unit_variant = false;
template <typename A>
inline constexpr bool is_unit_variant<UnitVariant<A>> = true;
template <typename V>
inline constexpr bool is_record_variant = false;
template <typename A>
inline constexpr bool is_record_variant<RecordVariant<A>> = true;

// Where a text read stands, for refusals of content held aside.
inline std::optional<Position> here(Input& in) { return in.error({}).position; }

// Rebuilds the std::variant type from the descriptor list. UnionCodec::read casts U to it, so a
// list with another order or another set of types does not compile.
template <typename Descriptor>
struct VariantOf;
template <typename U, typename... V>
struct VariantOf<UnionSpec<U, V...>> {
  using type = std::variant<typename V::type...>;
};
}  // namespace detail

template <typename U>
struct UnionCodec {
  static constexpr auto descriptor = json_union(std::type_identity<U>{});
  using Descriptor = std::remove_cvref_t<decltype(descriptor)>;
  using Var = typename detail::VariantOf<Descriptor>::type;
  static constexpr std::size_t count = std::tuple_size_v<decltype(descriptor.variants)>;
  // Same order as the variants, so a position found in this array is also the variant's index.
  static constexpr std::array<std::string_view, count> names =
      std::apply([](const auto&... v) { return std::array<std::string_view, count>{v.name...}; }, descriptor.variants);

  // On failure `out` keeps its former value, since decoding goes into `built`. Each successful
  // path of the two readers must therefore have filled `built`, which is dereferenced without a
  // check.
  static Status read(Input& in, U& out) {
    std::optional<Var> built;
    // Must be a compile-time choice: instantiating read_internal for a union with content variants
    // would trip its static_assert.
    if constexpr (descriptor.tagging == Tagging::adjacent) {
      NUVEX_JSON_TRY(read_adjacent(in, built));
    } else {
      NUVEX_JSON_TRY(read_internal(in, built));
    }
    static_cast<Var&>(out) = std::move(*built);
    return {};
  }

  // The tag goes out before the payload, so reading the text back can decode the payload directly
  // without holding it aside. A unit variant writes the tag alone. Fetching by type means that
  // each alternative's type may occur only once in the variant.
  static Status write(Output& out, const U& u) {
    const Var& v = u;
    Status st{};
    out.begin_object();
    out.key(descriptor.tag);
    with_variant(v.index(), [&](const auto& d) {
      using D = std::remove_cvref_t<decltype(d)>;
      using A = typename D::type;
      const A& a = std::get<A>(v);
      out.string(d.name);
      if constexpr (detail::is_record_variant<D>) {
        // Internal form puts the fields into the object already open, giving
        // {"type":"http","port":1}; adjacent form nests them under the content key, giving
        // {"type":"http","value":{"port":1}}.
        if (descriptor.tagging == Tagging::internal) {
          st = RecordCodec<A>::write_fields(out, a);
        } else {
          out.key(descriptor.content);
          st = RecordCodec<A>::write(out, a);
        }
      } else if constexpr (!detail::is_unit_variant<D>) {
        out.key(descriptor.content);
        st = D::codec::write(out, a.*(d.member));
      }
    });
    // Closed even when the payload failed; the failure is still returned through st.
    out.end_object();
    return st;
  }

 private:
  // Bridges a runtime index to a compile-time descriptor. The fold over || stops at the first
  // match, so fn runs at most once, and not at all for an index outside the list. fn must compile
  // for every descriptor, which is why callers branch with if constexpr.
  template <typename Fn>
  static void with_variant(std::size_t i, Fn&& fn) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)((i == I ? (fn(std::get<I>(descriptor.variants)), true) : false) || ...);
    }(std::make_index_sequence<count>{});
  }

  static bool carries_content(std::size_t i) {
    bool unit = false;
    with_variant(i, [&](const auto& d) { unit = detail::is_unit_variant<std::remove_cvref_t<decltype(d)>>; });
    return !unit;
  }

  // An empty `kind` yields just the qualified name, as used where the "struct variant " prefix is
  // handed over separately.
  static std::string variant_text(std::string_view kind, std::size_t i) {
    std::string s(kind);
    with_variant(i, [&](const auto& d) { s.append(descriptor.name).append("::").append(d.internal); });
    return s;
  }

  // The payload of variant i at the value due (adjacent form).
  static Status read_content(Input& in, std::size_t i, std::optional<Var>& built) {
    Status st{};
    with_variant(i, [&](const auto& d) {
      using D = std::remove_cvref_t<decltype(d)>;
      using A = typename D::type;
      // Every alternative must be default constructible; members that the codec does not set keep
      // their default values.
      A a{};
      if constexpr (detail::is_unit_variant<D>) {
        // A unit variant accepts an explicit null as its content and refuses any other value.
        auto t = in.peek();
        if (!t) {
          st = std::unexpected(t.error());
        } else if (*t != Token::null) {
          st = std::unexpected(invalid_type(in, variant_text("unit variant ", i)));
        } else {
          st = in.null();
        }
      } else if constexpr (detail::is_record_variant<D>) {
        std::string text = variant_text("", i);
        st = RecordCodec<A>::read_as(in, a, StructText{"struct variant ", text});
      } else {
        st = D::codec::read(in, a.*(d.member));
      }
      // Left empty on failure, so a half-read payload never becomes the result.
      if (st) built.emplace(std::in_place_type<A>, std::move(a));
    });
    return st;
  }

  // Unlike a plain text read, this checks the token first, so a tag of another type is refused as
  // a wrong variant identifier. Matching is exact, and an unmatched text is refused with the list
  // of known names.
  static Result<std::size_t> read_tag_string(Input& in) {
    auto t = in.peek();
    if (!t) return std::unexpected(t.error());
    if (*t != Token::string) return std::unexpected(invalid_type(in, "variant identifier"));
    auto s = in.string();
    if (!s) return std::unexpected(s.error());
    for (std::size_t i = 0; i < count; ++i) {
      if (names[i] == *s) return i;
    }
    return std::unexpected(unknown_variant(in, *s, names));
  }

  static Status read_adjacent(Input& in, std::optional<Var>& built) {
    std::string expected = "adjacently tagged enum " + std::string(descriptor.name);
    auto t = in.peek();
    if (!t) return std::unexpected(t.error());
    // Positional form: [tag, content]. Both elements are required, even for a unit variant, which
    // is then written like ["none", null].
    if (*t == Token::array) {
      NUVEX_JSON_TRY(in.begin_array());
      auto more = in.element();
      if (!more) return std::unexpected(more.error());
      if (!*more) return std::unexpected(invalid_length(in, 0, expected));
      auto tag = read_tag_string(in);
      if (!tag) return std::unexpected(tag.error());
      more = in.element();
      if (!more) return std::unexpected(more.error());
      if (!*more) return std::unexpected(invalid_length(in, 1, expected));
      NUVEX_JSON_TRY(read_content(in, *tag, built));
      return in.end_array();
    }
    if (*t != Token::object) return std::unexpected(invalid_type(in, expected));
    NUVEX_JSON_TRY(in.begin_object());
    // Three facts are tracked apart: the variant once known, content that came too early, and
    // whether the content key was met at all. The last outlives `held`, so a second content key is
    // refused wherever the tag stood.
    std::optional<std::size_t> tag;
    std::optional<Value> held;
    bool content_seen = false;
    for (;;) {
      auto k = in.next_key();
      if (!k) return std::unexpected(k.error());
      if (!*k) break;
      if (**k == descriptor.tag) {
        if (tag) return std::unexpected(duplicate_field(in, descriptor.tag));
        auto i = read_variant_name(in, names);
        if (!i) return std::unexpected(i.error());
        tag = *i;
        // Content came first, as in {"value":"ls","type":"command"}: now that the variant is
        // known, replay the kept tree through the same reader. Refusals from it carry the position
        // just after the tag, since the tree is read from memory.
        if (held) {
          ValueInput vin(*held, detail::here(in));
          NUVEX_JSON_TRY(read_content(vin, *tag, built));
          held.reset();
        }
      } else if (**k == descriptor.content) {
        if (content_seen) return std::unexpected(duplicate_field(in, descriptor.content));
        content_seen = true;
        if (tag) {
          NUVEX_JSON_TRY(read_content(in, *tag, built));
        } else {
          // The payload's type is unknown until the tag arrives, so the value is taken as a
          // generic tree.
          auto v = in.tree();
          if (!v) return std::unexpected(v.error());
          held = std::move(*v);
        }
      } else {
        NUVEX_JSON_TRY(in.skip());
      }
    }
    if (!tag) return std::unexpected(missing_field(in, descriptor.tag));
    if (!content_seen) {
      // Only a unit variant may go without the content key; a content variant is refused here even
      // if its member is optional.
      if (carries_content(*tag)) return std::unexpected(missing_field(in, descriptor.content));
      with_variant(*tag, [&](const auto& d) {
        using A = typename std::remove_cvref_t<decltype(d)>::type;
        built.emplace(std::in_place_type<A>);
      });
    }
    return {};
  }

  static Status read_internal(Input& in, std::optional<Var>& built) {
    auto t = in.peek();
    if (!t) return std::unexpected(t.error());
    if (*t == Token::array) {
      // Positional form: the tag is the first element and the record's fields follow in the same
      // array, so read_elements carries on from the second element.
      NUVEX_JSON_TRY(in.begin_array());
      auto more = in.element();
      if (!more) return std::unexpected(more.error());
      if (!*more) return std::unexpected(missing_field(in, descriptor.tag));
      auto tag = read_tag_string(in);
      if (!tag) return std::unexpected(tag.error());
      Status st{};
      with_variant(*tag, [&](const auto& d) {
        using D = std::remove_cvref_t<decltype(d)>;
        using A = typename D::type;
        if constexpr (detail::is_record_variant<D>) {
          A a{};
          std::string text = variant_text("", *tag);
          st = RecordCodec<A>::read_elements(in, a, StructText{"struct variant ", text});
          if (st) built.emplace(std::in_place_type<A>, std::move(a));
        } else {
          // A unit variant allows nothing after its tag. All further elements are passed over
          // before refusing, so the message has the full count: ["none", 1, 2] reports 2.
          std::size_t extra = 0;
          for (;;) {
            auto m = in.element();
            if (!m) {
              st = std::unexpected(m.error());
              // Leaves only the lambda; the failure travels out through st.
              return;
            }
            if (!*m) break;
            ++extra;
            if (auto s = in.skip(); !s) {
              st = s;
              return;
            }
          }
          if (extra > 0) {
            st = std::unexpected(invalid_length(in, extra, "0 elements in sequence"));
          } else {
            built.emplace(std::in_place_type<A>);
          }
        }
      });
      return st;
    }
    if (*t != Token::object) return std::unexpected(invalid_type(in, "internally tagged enum " + std::string(descriptor.name)));
    NUVEX_JSON_TRY(in.begin_object());
    std::optional<std::size_t> tag;
    Entries held;
    for (;;) {
      auto k = in.next_key();
      if (!k) return std::unexpected(k.error());
      if (!*k) break;
      if (**k == descriptor.tag) {
        if (tag) return std::unexpected(duplicate_field(in, descriptor.tag));
        auto i = read_tag_string(in);
        if (!i) return std::unexpected(i.error());
        tag = *i;
      } else {
        // Kept even when the tag is already known, duplicates included, so the record codec sees
        // the object's other keys in their order. The tag itself is not among them, so a record
        // must not have a field under the tag's key: a second such key is refused above as a
        // duplicate.
        auto v = in.tree();
        if (!v) return std::unexpected(v.error());
        held.emplace_back(std::move(**k), std::move(*v));
      }
    }
    if (!tag) return std::unexpected(missing_field(in, descriptor.tag));
    Status st{};
    with_variant(*tag, [&](const auto& d) {
      using D = std::remove_cvref_t<decltype(d)>;
      using A = typename D::type;
      // Plain content has no key to stand under in this form, so such a descriptor is stopped at
      // compile time.
      static_assert(!std::is_same_v<D, void> && (detail::is_unit_variant<D> || detail::is_record_variant<D>),
                    "an internally tagged union holds unit or record variants");
      A a{};
      if constexpr (detail::is_record_variant<D>) {
        // Runs after the object has been read to its end, so refusals from the record carry that
        // end position. For a unit variant the held keys are dropped unread.
        ValueInput vin(held, detail::here(in));
        st = RecordCodec<A>::read_object(vin, a);
      }
      if (st) built.emplace(std::in_place_type<A>, std::move(a));
    });
    return st;
  }
};

// Makes any type with a json_union descriptor usable wherever a Codec is looked up, including as a
// member of a record or of another union.
template <typename U>
  requires HasUnion<U>
struct Codec<U> : UnionCodec<U> {};

}  // namespace nuvex::json
