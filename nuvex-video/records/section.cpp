/*
 * Turns one section bound into seconds, from a JSON input or from a value tree. Both routes end in
 * SectionTimeCodec::read, so they accept and refuse the same values.
 */
#include "nuvex-video/records/section.hpp"

#include <cmath>
#include <string>

#include "nuvex-base/json/value_input.hpp"
#include "nuvex-video/records/clock_time.hpp"

namespace nuvex::video::records {
namespace {

constexpr const char* bound_message = "expected seconds or a time like 1:23";

// The seconds of the value due, or nothing (the value has then been consumed).
json::Result<std::optional<double>> seconds_of(json::Input& in) {
  // Peeking only picks the branch; number(), string() or skip() then takes the value.
  auto t = in.peek();
  if (!t) return std::unexpected(t.error());
  if (*t == json::Token::number) {
    auto n = in.number();
    if (!n) return std::unexpected(n.error());
    return std::visit([](auto v) { return std::optional<double>(static_cast<double>(v)); }, *n);
  }
  if (*t == json::Token::string) {
    auto s = in.string();
    if (!s) return std::unexpected(s.error());
    return parse_clock_time(*s);
  }
  NUVEX_JSON_TRY(in.skip());
  return std::optional<double>{};
}

}  // namespace

json::Status SectionTimeCodec::read(json::Input& in, double& out) {
  auto v = seconds_of(in);
  if (!v) return std::unexpected(v.error());
  // A negative zero passes; NaN fails both tests.
  if (!*v || !std::isfinite(**v) || !(**v >= 0)) return std::unexpected(in.error(bound_message));
  // Reached only with a finite value not below zero; after a refusal `out` still holds what it
  // held before.
  out = **v;
  return {};
}

json::Result<double> section_time_from_value(const json::Value& v) {
  json::ValueInput in(v);
  double out = 0;
  // A refusal leaves the function here, so the initial 0 is never returned in place of an error.
  NUVEX_JSON_TRY(SectionTimeCodec::read(in, out));
  return out;
}

}  // namespace nuvex::video::records
