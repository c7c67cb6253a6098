#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/record.hpp"

namespace nuvex::core::grabber {

// One file a crawl found: its address and name, its size in bytes and type when known, the page
// that linked it and that page's link depth. The array form has exactly six values.
struct FoundFile {
  std::string url;
  std::string file_name;
  std::optional<std::uint64_t> size;
  std::optional<std::string> mime;
  std::string referer;
  std::uint32_t depth = 0;
  friend bool operator==(const FoundFile&, const FoundFile&) = default;
};

constexpr auto json_record(std::type_identity<FoundFile>) {
  using json::field;
  using F = FoundFile;
  return json::record<F>("FoundFile", field("url", &F::url), field("fileName", &F::file_name), field("size", &F::size),
                         field("mime", &F::mime), field("referer", &F::referer), field("depth", &F::depth));
}

}  // namespace nuvex::core::grabber
