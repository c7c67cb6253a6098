/*
 * Gives the starting values of a grabber project and their JSON mapping, in which the three
 * numbers carry bounds and the flag does not.
 */
#pragma once

#include <cstdint>
#include <type_traits>

#include "nuvex-base/json/record.hpp"
#include "nuvex-core/settings/bounds.hpp"

namespace nuvex::core::settings {

// Starting values of a new site-grabber project.
struct Grabber {
  std::uint32_t default_depth = 2;
  std::uint32_t max_pages = 2000;
  std::uint32_t concurrent_requests = 6;
  bool respect_robots = true;
  friend bool operator==(const Grabber&, const Grabber&) = default;
};

constexpr auto json_record(std::type_identity<Grabber>) {
  using bounds::bounded_field;
  using json::field;
  using G = Grabber;
  // Each bounds constant supplies both the key and the limits, so no key string appears for the
  // numbers. numeric_fields later reads those limits from this list.
  return json::record<G>("Grabber", bounded_field(bounds::kGrabberDefaultDepth, &G::default_depth),
                         bounded_field(bounds::kGrabberMaxPages, &G::max_pages),
                         bounded_field(bounds::kGrabberConcurrentRequests, &G::concurrent_requests),
                         field("respectRobots", &G::respect_robots))
      .defaulted();
}

}  // namespace nuvex::core::settings
