#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/records.hpp"

namespace nuvex::core::capture {

// One found link of a batch. `file_name` and `category` may be empty until the batch is opened,
// which fills them from the address.
struct BatchEntry {
  std::string url;
  std::string file_name;
  std::optional<std::uint64_t> size;
  std::optional<std::string> mime;
  std::string category;  // a category id
  std::optional<std::string> referer;
  std::optional<std::string> text;  // the link's text on its page
  bool operator==(const BatchEntry&) const = default;
};

constexpr auto json_record(std::type_identity<BatchEntry>) {
  using json::field;
  using E = BatchEntry;
  return json::record<E>("BatchEntry", field("url", &E::url), field("fileName", &E::file_name).or_default(),
                         field("size", &E::size), field("mime", &E::mime), field("category", &E::category).or_default(),
                         field("referer", &E::referer), field("text", &E::text));
}

// A list of found links waiting in memory for the batch window, each address once.
struct PendingBatch {
  std::string id;  // 32 lower-case hexadecimal digits
  std::string title;
  std::optional<std::string> page_url;
  std::vector<BatchEntry> entries;
  bool operator==(const PendingBatch&) const = default;
};

constexpr auto json_record(std::type_identity<PendingBatch>) {
  using json::field;
  using B = PendingBatch;
  return json::record<B>("PendingBatch", field("id", &B::id), field("title", &B::title), field("pageUrl", &B::page_url),
                         field("entries", &B::entries));
}

}  // namespace nuvex::core::capture
