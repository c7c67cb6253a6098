/*
 * Derives the list of whole-number settings from the JSON field lists, so a number added to a
 * section's record appears without a change here. numeric_fields walks the fields of Settings and
 * passes each section to add_section_numbers, which walks that section's own fields.
 */
#include "nuvex-core/settings/numeric_fields.hpp"

#include <tuple>
#include <type_traits>

#include "nuvex-core/settings/settings.hpp"

namespace nuvex::core::settings {
namespace {

template <typename Section>
void add_section_numbers(std::string_view section, std::vector<NumericField>& out) {
  std::apply(
      [&](const auto&... f) {
        (
            [&] {
              using M = typename std::decay_t<decltype(f)>::member_type;
              // bool is an integral type in C++ and has to be excluded by name; a float such as
              // the sound volume already fails the first test.
              if constexpr (std::is_integral_v<M> && !std::is_same_v<M, bool>) {
                out.push_back(NumericField{std::string(section), std::string(f.key), f.bounds});
              }
            }(),
            ...);
      },
      json::RecordCodec<Section>::descriptor.fields);
}

}  // namespace

std::vector<NumericField> numeric_fields() {
  std::vector<NumericField> out;
  std::apply(
      [&](const auto&... f) {
        (
            [&] {
              using M = typename std::decay_t<decltype(f)>::member_type;
              // Members without a record, such as onboarding_done, are skipped, so a whole number
              // placed directly in Settings would not be listed.
              if constexpr (json::HasRecord<M>) add_section_numbers<M>(f.key, out);
            }(),
            ...);
      },
      json::RecordCodec<Settings>::descriptor.fields);
  return out;
}

}  // namespace nuvex::core::settings
