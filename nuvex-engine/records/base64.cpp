/*
 * Converts between bytes and base64 text, and lets JSON fields carry bytes in that form. One
 * alphabet string drives both directions: the encoder indexes it, and the decoder looks bytes up
 * in a table built from it at compile time. The JSON codec only wraps these two functions around a
 * string value.
 */
#include "nuvex-engine/records/base64.hpp"

#include <array>

namespace nuvex::engine::records {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of each byte of the alphabet; -1 for every other byte.
constexpr std::array<std::int8_t, 256> sextets = [] {
  std::array<std::int8_t, 256> t{};
  t.fill(-1);
  for (std::size_t i = 0; i < alphabet.size(); ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return t;
}();

}  // namespace

std::string encode_base64(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out.push_back(alphabet[(n >> 18) & 63]);
    out.push_back(alphabet[(n >> 12) & 63]);
    out.push_back(alphabet[(n >> 6) & 63]);
    out.push_back(alphabet[n & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // Missing low bytes count as zero bits: the single byte 0x4D gives the sextets 19 and 16, so
    // the text is "TQ==".
    std::uint32_t n = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) n |= std::uint32_t{bytes[i + 1]} << 8;
    out.push_back(alphabet[(n >> 18) & 63]);
    out.push_back(alphabet[(n >> 12) & 63]);
    out.push_back(rest == 2 ? alphabet[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t pending = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') continue;
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    const std::int8_t v = sextets[static_cast<unsigned char>(c)];
    if (v < 0) return std::nullopt;
    pending = (pending << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(pending >> bits));
      // Drops the bits just written out. For "TWFu" the bits left after each output byte are 4, 2
      // and 0.
      pending &= (1u << bits) - 1;
    }
  }
  return out;
}

json::Status Base64Codec::read(json::Input& in, std::vector<std::uint8_t>& out) {
  std::string text;
  NUVEX_JSON_TRY(json::Codec<std::string>::read(in, text));
  auto bytes = decode_base64(text);
  if (!bytes) return std::unexpected(in.error("invalid base64"));
  // Assigned only after the whole text has decoded, so refused text leaves the caller's bytes as
  // they were.
  out = std::move(*bytes);
  return {};
}

json::Status Base64Codec::write(json::Output& out, const std::vector<std::uint8_t>& v) {
  out.string(encode_base64(v));
  return {};
}

}  // namespace nuvex::engine::records
