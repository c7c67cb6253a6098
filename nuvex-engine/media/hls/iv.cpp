/*
 * Builds the 16-byte IV of a segment from attribute text or from a sequence number, in both cases
 * big-endian with zeros in front. For the text form, the inner optional tells an absent attribute
 * from a malformed one.
 */
#include "nuvex-engine/media/hls/iv.hpp"

#include "nuvex-base/text/white_space.hpp"

namespace nuvex::engine::media {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::expected<std::optional<Iv>, records::EngineError> parse_hls_iv(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  const auto bad = [&] { return std::unexpected(records::EngineError::hls("bad IV " + std::string(*text))); };
  std::string_view digits = text::trim(*text);
  if (!digits.starts_with("0x") && !digits.starts_with("0X")) return bad();
  digits.remove_prefix(2);
  // The limit of 32 also counts a leading "+". A lone "+" is not removed below and fails as a
  // non-hexadecimal digit.
  if (digits.empty() || digits.size() > 32) return bad();
  if (digits.front() == '+' && digits.size() > 1) digits.remove_prefix(1);
  // The digits fill the 16 bytes from the right, one nibble each.
  Iv iv{};
  std::size_t nibble = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, ++nibble) {
    const int value = hex_value(*it);
    if (value < 0) return bad();
    // For "0x1A2", the 2 and the A fill the low and high halves of byte 15 (0xA2), and the 1 goes
    // into byte 14.
    const std::size_t byte = 15 - nibble / 2;
    iv[byte] = static_cast<std::uint8_t>(iv[byte] | (nibble % 2 == 0 ? value : value << 4));
  }
  return iv;
}

Iv sequence_iv(std::uint64_t sequence) {
  Iv iv{};
  // Sequence 258 puts 2 in byte 15 and 1 in byte 14; bytes 0 to 7 stay zero.
  for (std::size_t i = 0; i < 8; ++i) iv[15 - i] = static_cast<std::uint8_t>(sequence >> (8 * i));
  return iv;
}

}  // namespace nuvex::engine::media
