#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nuvex-base/json/codec.hpp"
#include "nuvex-base/json/value_input.hpp"
#include "nuvex-video/tool_json/lenient_rules.hpp"

// The tolerant rules as field codecs of the record codec, one road each way: from a text they
// read one whole value at the reader's place (the only step that can fail: malformed JSON, a
// number beyond a float, the nesting budget), from a tree they take the value over; then the rule
// converts it and never fails. Written back, each field has its plain JSON form.
namespace nuvex::video::tool_json {

// Reads a record of kind T from a tree that it takes over: an object by keys, a list by
// position, anything else refused ("invalid type: ..., expected struct T").
template <typename T>
json::Result<T> take_record(json::Value&& v) {
  json::ValueInput in(v, json::ValueInput::TakeOver{});
  T out{};
  NUVEX_JSON_TRY(json::Codec<T>::read(in, out));
  return out;
}

// Appends the element as a record of kind T, unless T's reader refuses it.
template <typename T>
void add_record(std::vector<T>& out, json::Value&& element) {
  if (auto r = T::deserialize(std::move(element))) out.push_back(std::move(*r));
}

// A list's elements, in order, each given to `add`; anything but a list gives the empty list.
template <typename T, void (*add)(std::vector<T>&, json::Value&&)>
std::vector<T> converted_list(json::Value&& v) {
  std::vector<T> out;
  if (auto* list = v.as_array()) {
    for (auto& element : *list) {
      add(out, std::move(element));
      element = json::Value();  // give the element's nodes back now, not with the whole list
    }
  }
  return out;
}

// A list's elements that read as records of kind T, in order; an element refused by T's reader
// is dropped. Anything but a list gives the empty list.
template <typename T>
std::vector<T> record_list(json::Value&& v) {
  return converted_list<T, &add_record<T>>(std::move(v));
}

// A rule `convert` (value -> M) on both roads of the record codec.
template <typename M, M (*convert)(json::Value&&)>
struct RuleCodec {
  static json::Status read(json::Input& in, M& out) {
    auto v = in.tree();  // one whole value at the reader's place, as a tree of its own
    if (!v) return std::unexpected(std::move(v).error());
    out = convert(std::move(*v));
    return {};
  }
};

struct LenientTextCodec : RuleCodec<std::optional<std::string>, &lenient_text> {
  static json::Status write(json::Output& out, const std::optional<std::string>& v) {
    return json::Codec<std::optional<std::string>>::write(out, v);
  }
};

struct LenientNumberCodec : RuleCodec<std::optional<double>, &lenient_number> {
  static json::Status write(json::Output& out, const std::optional<double>& v) {
    return json::Codec<std::optional<double>>::write(out, v);
  }
};

struct LenientFlagCodec : RuleCodec<std::optional<bool>, &lenient_flag> {
  static json::Status write(json::Output& out, const std::optional<bool>& v) {
    return json::Codec<std::optional<bool>>::write(out, v);
  }
};

struct TextListCodec : RuleCodec<std::vector<std::string>, &text_list> {
  static json::Status write(json::Output& out, const std::vector<std::string>& v) {
    return json::Codec<std::vector<std::string>>::write(out, v);
  }
};

struct HeaderMapCodec : RuleCodec<HeaderMap, &header_map> {
  static json::Status write(json::Output& out, const HeaderMap& v) { return json::Codec<HeaderMap>::write(out, v); }
};

// A list rule whose elements are converted one by one as the list is read (`add` appends what an
// element gives): the result, the errors and their positions are those of reading the whole list
// first and converting it, but only one element's tree is held at a time. Anything but a list is
// read whole (so checked and counted) and gives the empty list.
template <typename T, void (*add)(std::vector<T>&, json::Value&&)>
struct ElementwiseListCodec {
  static json::Status read(json::Input& in, std::vector<T>& out) {
    auto token = in.peek();
    if (!token) return std::unexpected(std::move(token).error());
    std::vector<T> items;
    if (*token != json::Token::array) {
      NUVEX_JSON_TRY(in.tree());
      out = std::move(items);
      return {};
    }
    NUVEX_JSON_TRY(in.begin_array());
    for (;;) {
      auto more = in.element();
      if (!more) return std::unexpected(std::move(more).error());
      if (!*more) break;
      auto element = in.tree();
      if (!element) return std::unexpected(std::move(element).error());
      add(items, std::move(*element));
    }
    out = std::move(items);
    return {};
  }
};

template <typename T>
struct RecordListCodec : ElementwiseListCodec<T, &add_record<T>> {
  static json::Status write(json::Output& out, const std::vector<T>& v) {
    out.begin_array();
    for (const T& e : v) NUVEX_JSON_TRY(json::Codec<T>::write(out, e));
    out.end_array();
    return {};
  }
};

}  // namespace nuvex::video::tool_json
