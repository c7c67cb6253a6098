#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Little-endian fields of ZIP records, read from bytes the caller has checked are there.
namespace nuvex::engine::zipdir::detail {

inline std::uint16_t le16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

inline std::uint32_t le32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(le16(b, at)) | static_cast<std::uint32_t>(le16(b, at + 2)) << 16;
}

inline std::uint64_t le64(std::string_view b, std::size_t at) {
  return static_cast<std::uint64_t>(le32(b, at)) | static_cast<std::uint64_t>(le32(b, at + 4)) << 32;
}

// Whether the four bytes at `at` exist and hold the signature.
inline bool has_signature(std::string_view b, std::size_t at, std::uint32_t signature) {
  return at <= b.size() && b.size() - at >= 4 && le32(b, at) == signature;
}

}  // namespace nuvex::engine::zipdir::detail
