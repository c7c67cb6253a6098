#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "nuvex-base/json/records.hpp"

namespace nuvex::core::manager::core {

// One entry of a ZIP archive's listing. JSON keys in this order.
struct ZipEntry {
  std::uint32_t index = 0;  // the entry's number in the archive
  std::string path;         // its inner path
  std::uint64_t size = 0;   // unpacked bytes
  bool encrypted = false;
  bool extractable = false;  // it can be extracted by itself
  bool operator==(const ZipEntry&) const = default;
};
constexpr auto json_record(std::type_identity<ZipEntry>) {
  using json::field;
  using Z = ZipEntry;
  return json::record<Z>("ZipEntry", field("index", &Z::index), field("path", &Z::path), field("size", &Z::size),
                         field("encrypted", &Z::encrypted), field("extractable", &Z::extractable));
}

}  // namespace nuvex::core::manager::core
