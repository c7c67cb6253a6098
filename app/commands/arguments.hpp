#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "nuvex-base/json/codec.hpp"
#include "nuvex-base/json/messages.hpp"
#include "nuvex-base/json/object_codec.hpp"
#include "nuvex-base/json/record.hpp"
#include "nuvex-base/json/shape.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-base/json/value_input.hpp"

// A command's JSON parameters: one record of the codec per command, read key by key from the
// invocation's arguments object, in the record's field order.
namespace nuvex::app::commands {

// A command that reads no key.
struct NoArgs {};
constexpr auto json_record(std::type_identity<NoArgs>) { return json::record<NoArgs>("NoArgs"); }

// A parameter that must be a JSON object (a settings patch, an item patch, a decision), kept as
// its value tree.
using ObjectCodec = json::ObjectCodec;
using OptionalObjectCodec = json::OptionalCodec<ObjectCodec>;

// "invalid args `KEY` for command `NAME`: " followed by the reader's reason.
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason);

namespace detail {

template <typename Args, typename F>
bool read_one_argument(const json::Object& given, std::string_view command, const F& f, Args& out,
                       std::string& error) {
  auto it = given.find(f.key);
  bool absent = it == given.end() || it->second.is_null();
  if (absent && f.missing != json::Missing::required) return true;  // not given
  if (it == given.end()) {
    json::Value none;
    json::ValueInput in(none);
    error = invalid_args_text(f.key, command, json::missing_field(in, f.key).reason);
    return false;
  }
  json::ValueInput in(it->second);
  if (auto read = F::codec::read(in, out.*(f.member)); !read) {
    error = invalid_args_text(f.key, command, read.error().reason);
    return false;
  }
  return true;
}

}  // namespace detail

// Reads the declared keys of `Args` from `args` in field order; the first failure wins. A missing
// or null key is "not given" for an optional member and refused for a required one; a value of
// the wrong kind is refused by its codec (fractions for whole numbers too); undeclared keys are
// ignored, and arguments that are not an object count as an empty one.
template <typename Args>
std::expected<Args, std::string> read_arguments(const json::Value& args, std::string_view command) {
  static const json::Object kEmpty;
  const json::Object* given = args.as_object();
  if (!given) given = &kEmpty;
  Args out{};
  std::string error;
  constexpr auto descriptor = json_record(std::type_identity<Args>{});
  bool ok = std::apply([&](const auto&... f) { return (detail::read_one_argument(*given, command, f, out, error) && ...); },
                       descriptor.fields);
  if (!ok) return std::unexpected(std::move(error));
  return out;
}

}  // namespace nuvex::app::commands
