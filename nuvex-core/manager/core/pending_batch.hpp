#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/records.hpp"

namespace nuvex::core::manager::core {

// One link of a batch waiting in the batch window. JSON keys in this order.
struct BatchEntry {
  std::string url;
  std::string file_name;
  std::optional<std::uint64_t> size;
  std::optional<std::string> mime;
  std::string category;
  std::optional<std::string> referer;
  std::optional<std::string> text;  // the link's text on the page
  bool operator==(const BatchEntry&) const = default;
};
constexpr auto json_record(std::type_identity<BatchEntry>) {
  using json::field;
  using E = BatchEntry;
  return json::record<E>("BatchEntry", field("url", &E::url), field("fileName", &E::file_name),
                         field("size", &E::size), field("mime", &E::mime), field("category", &E::category),
                         field("referer", &E::referer), field("text", &E::text));
}

// A list of links waiting in the batch window.
struct PendingBatch {
  std::string id;
  std::string title;
  std::optional<std::string> page_url;
  std::vector<BatchEntry> entries;
  bool operator==(const PendingBatch&) const = default;
};
constexpr auto json_record(std::type_identity<PendingBatch>) {
  using json::field;
  using B = PendingBatch;
  return json::record<B>("PendingBatch", field("id", &B::id), field("title", &B::title),
                         field("pageUrl", &B::page_url), field("entries", &B::entries));
}

}  // namespace nuvex::core::manager::core
