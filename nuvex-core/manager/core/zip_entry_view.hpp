#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "nuvex-base/json/records.hpp"

namespace nuvex::core::manager::core {

// One file of a ZIP archive's listing as the pages see it (their record "ZipEntry"; the reader's
// entry is engine::zipdir::ZipEntry). JSON keys in this order.
struct ZipEntryView {
  std::uint32_t index = 0;  // the entry's position in the whole directory, folders counted
  std::string path;         // its inner path
  std::uint64_t size = 0;   // unpacked bytes
  bool encrypted = false;    // flag bit 0 or method 99
  bool extractable = false;  // stored or deflated, and not encrypted: it can be saved by itself
  bool operator==(const ZipEntryView&) const = default;
};
constexpr auto json_record(std::type_identity<ZipEntryView>) {
  using json::field;
  using Z = ZipEntryView;
  return json::record<Z>("ZipEntry", field("index", &Z::index), field("path", &Z::path), field("size", &Z::size),
                         field("encrypted", &Z::encrypted), field("extractable", &Z::extractable));
}

}  // namespace nuvex::core::manager::core
