#pragma once

#include <string>
#include <type_traits>

#include "nuvex-base/json/record.hpp"

namespace nuvex::video::records {

// A chapter of a video, in seconds from its beginning.
struct Chapter {
  double start = 0;
  double end = 0;
  std::string title;
  friend bool operator==(const Chapter&, const Chapter&) = default;
};

constexpr auto json_record(std::type_identity<Chapter>) {
  using json::field;
  return json::record<Chapter>("Chapter", field("start", &Chapter::start), field("end", &Chapter::end), field("title", &Chapter::title));
}

}  // namespace nuvex::video::records
