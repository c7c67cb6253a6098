#pragma once

#include <cstdint>
#include <string_view>

namespace nuvex::video::index::detail {

// The ID and size field of one EBML element.
struct EbmlHead {
  enum class Kind : std::uint8_t { read, incomplete, broken };
  Kind kind = Kind::broken;
  std::uint32_t id = 0;       // with its length marker
  std::uint64_t size = 0;     // without it
  bool unknown_size = false;  // every value bit of the size is one
  std::uint64_t header = 0;   // bytes of ID and size field
};

// The head of the element at `pos` of `bytes`: broken when the ID's first byte is below 0x10 or
// the size's first byte is 0, incomplete when ID or size field run past the end.
EbmlHead read_ebml_head(std::string_view bytes, std::uint64_t pos);

}  // namespace nuvex::video::index::detail
