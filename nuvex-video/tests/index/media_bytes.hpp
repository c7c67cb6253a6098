#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// Builders of MP4 boxes and EBML elements for the index reader's tests.
namespace nuvex::video::index::testing {

inline std::string be(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  return out;
}

inline std::string box(std::string_view type, std::string_view body) {
  return be(body.size() + 8, 4) + std::string(type) + std::string(body);
}

struct SidxRef {
  std::uint32_t size = 0;
  std::uint32_t duration = 0;
  bool to_index = false;
};

// A `sidx` payload of `version` (0: 32-bit times and offsets, else 64-bit).
inline std::string sidx_payload(int version, std::uint32_t timescale, std::uint64_t earliest, std::uint64_t first_offset,
                                std::initializer_list<SidxRef> refs) {
  std::string out = be(static_cast<std::uint64_t>(version), 1) + be(0, 3) + be(1, 4) + be(timescale, 4);
  const int width = version == 0 ? 4 : 8;
  out += be(earliest, width) + be(first_offset, width) + be(0, 2) + be(refs.size(), 2);
  for (const SidxRef& ref : refs) {
    out += be((ref.to_index ? 0x80000000ULL : 0) | ref.size, 4) + be(ref.duration, 4) + be(0x90000000ULL, 4);
  }
  return out;
}

inline std::string sidx(std::string_view payload) { return box("sidx", payload); }

// An EBML element with a one-to-four-byte ID (with its marker) and an eight-byte size field.
inline std::string element(std::uint32_t id, std::string_view body) {
  const int id_bytes = id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1;
  return be(id, id_bytes) + be(0x0100000000000000ULL | body.size(), 8) + std::string(body);
}

inline std::string unknown_size_element(std::uint32_t id, std::string_view body) {
  return be(id, 4) + "\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF" + std::string(body);
}

inline std::string uint_element(std::uint32_t id, std::uint64_t value, int bytes) {
  return element(id, be(value, bytes));
}

}  // namespace nuvex::video::index::testing
