/*
 * Takes a request target apart into path and query, and makes and compares the bridge's token. The
 * query is split into pairs first and decoded afterwards, so an encoded separator stays part of
 * its name or value. The functions share no state.
 */
#include "app/testbridge/bridge_request.hpp"

#include <openssl/crypto.h>

#include <array>
#include <cstddef>

#include "nuvex-core/endpoint/ipc_token.hpp"

namespace nuvex::app::testbridge {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding; a bad escape stays as it is.
std::string decode_component(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
      // "%2F" gives 2 * 16 + 15 = 47, a "/". A "%" without two hexadecimal digits after it, as in
      // "%4" at the end, is copied and the scan goes on with the next character.
      out.push_back(static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

BridgeTarget parse_target(std::string_view target) {
  BridgeTarget out;
  // The fragment goes first, so that a "?" inside it does not start a query.
  if (auto hash = target.find('#'); hash != std::string_view::npos) target = target.substr(0, hash);
  auto question = target.find('?');
  out.path = std::string(target.substr(0, question));
  if (question == std::string_view::npos) return out;
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    auto eq = pair.find('=');
    std::string name = decode_component(pair.substr(0, eq));
    // "a=b%26c" gives the value "b&c", "a=b=c" gives "b=c" because only the first "=" splits, and
    // "a" alone gives an empty value.
    std::string value = eq == std::string_view::npos ? std::string() : decode_component(pair.substr(eq + 1));
    out.query.try_emplace(std::move(name), std::move(value));
  }
  return out;
}

bool same_token(std::string_view presented, std::string_view token) {
  // An empty token matches nothing, not even an empty presented one. The length check also keeps
  // the comparison below within both buffers.
  if (presented.size() != token.size() || token.empty()) return false;
  return CRYPTO_memcmp(presented.data(), token.data(), token.size()) == 0;
}

std::string new_bridge_token() {
  std::array<std::byte, 16> bytes{};
  if (!core::endpoint::system_random(bytes)) std::abort();  // no bridge without a secret token
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::byte b : bytes) {
    auto v = std::to_integer<unsigned>(b);
    // The high four bits come first: a byte of 0xa7 is written as "a7", so 16 bytes make 32
    // digits.
    out.push_back(kHex[v >> 4]);
    out.push_back(kHex[v & 15]);
  }
  return out;
}

}  // namespace nuvex::app::testbridge
