/*
 * Converts a torrent's info hash between its 20 bytes and text. The length alone selects the
 * reading, 40 for hex and 32 for base32, and any bad character refuses the whole text.
 */
#include "nuvex-torrent/metainfo/info_hash.hpp"

#include "nuvex-base/text/ascii.hpp"

namespace nuvex::torrent {
namespace {

int base32_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a';
  // The digits follow the letters: 2 gives 26 and 7 gives 31.
  if (c >= '2' && c <= '7') return c - '2' + 26;
  return -1;
}

}  // namespace

std::string InfoHash::hex() const {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (auto b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

std::expected<InfoHash, TorrentError> parse_info_hash(std::string_view text) {
  InfoHash hash;
  if (text.size() == 40) {
    for (std::size_t i = 0; i < 20; ++i) {
      int hi = text::hex_digit_value(text[2 * i]);
      int lo = text::hex_digit_value(text[2 * i + 1]);
      if (hi < 0 || lo < 0) return std::unexpected(torrent_error("invalid info hash"));
      hash.bytes[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return hash;
  }
  if (text.size() == 32) {
    std::uint64_t bits = 0;
    int pending = 0;
    std::size_t out = 0;
    for (char c : text) {
      int v = base32_value(c);
      if (v < 0) return std::unexpected(torrent_error("invalid info hash"));
      bits = bits << 5 | static_cast<std::uint64_t>(v);
      pending += 5;
      // Two characters bring 10 bits: the upper 8 become a byte and 2 wait. In all, 32 times 5
      // bits fill exactly 20 bytes. Used bits stay in the buffer, but the cast drops them.
      if (pending >= 8) {
        pending -= 8;
        hash.bytes[out++] = static_cast<std::uint8_t>(bits >> pending);
      }
    }
    return hash;
  }
  return std::unexpected(torrent_error("invalid info hash"));
}

}  // namespace nuvex::torrent
