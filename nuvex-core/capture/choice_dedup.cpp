/*
 * Thins a list of choices in one pass, remembering in a set the keys already met. The first choice
 * with a key wins and the input order is kept.
 */
#include "nuvex-core/capture/choice_dedup.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <tuple>

namespace nuvex::core::capture {
namespace {

using Key = std::tuple<std::optional<std::uint64_t>, std::optional<std::uint64_t>, std::optional<bool>>;

std::optional<double> number_of(const json::Value& v) {
  if (const auto* u = v.as_u64()) return static_cast<double>(*u);
  if (const auto* i = v.as_i64()) return static_cast<double>(*i);
  if (const auto* d = v.as_f64()) return *d;
  return std::nullopt;
}

// Rounded to the nearest whole number (halves away from zero), then clamped into u64.
std::uint64_t whole_frames(double fps) {
  const double r = std::round(fps);
  // Written as a negation so that NaN, for which every comparison is false, gives 0 along with
  // zero and negative rates.
  if (!(r > 0)) return 0;
  // The bound is 2 to the 64th; converting a double that large to a 64-bit integer would be
  // undefined.
  if (r >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(r);
}

Key key_of(const json::Value& choice) {
  Key key;
  if (!choice.is_object()) return key;
  if (const json::Value* h = choice.find("height"); h && h->as_u64()) std::get<0>(key) = *h->as_u64();
  if (const json::Value* f = choice.find("fps"); f) {
    if (auto n = number_of(*f)) std::get<1>(key) = whole_frames(*n);
  }
  if (const json::Value* hdr = choice.find("hdr"); hdr && hdr->as_bool()) std::get<2>(key) = *hdr->as_bool();
  return key;
}

bool is_audio(const json::Value& choice) {
  const json::Value* kind = choice.find("kind");
  return kind && kind->as_string() && *kind->as_string() == "audio";
}

}  // namespace

json::Array dedup_choices(const json::Array& choices) {
  json::Array kept;
  std::set<Key> seen;
  for (const json::Value& choice : choices) {
    // The audio test comes first and short-circuits, so an audio choice never puts a key into the
    // set and cannot push out a later video choice.
    if (is_audio(choice) || seen.insert(key_of(choice)).second) kept.push_back(choice);
  }
  return kept;
}

}  // namespace nuvex::core::capture
