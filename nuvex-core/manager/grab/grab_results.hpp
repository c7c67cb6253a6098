#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/record.hpp"
#include "nuvex-core/grabber/found_file.hpp"

namespace nuvex::core::manager::grab {

// A project's `results` as a run writes them: empty and running at its start; at its end the
// found files (after the size lookups), the pages of the last pageVisited, not running.
struct GrabResults {
  std::vector<grabber::FoundFile> files;
  std::uint32_t pages = 0;
  bool running = false;
  friend bool operator==(const GrabResults&, const GrabResults&) = default;
};

constexpr auto json_record(std::type_identity<GrabResults>) {
  using json::field;
  using R = GrabResults;
  return json::record<R>("GrabResults", field("files", &R::files), field("pages", &R::pages),
                         field("running", &R::running));
}

}  // namespace nuvex::core::manager::grab
