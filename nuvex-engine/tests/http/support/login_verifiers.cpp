/*
 * Plays the server's side of NTLMv2 and Digest logins: it writes the challenges and recomputes the
 * proof a client should have sent. For NTLM, answer_ntlm() drives the exchange: a negotiate
 * message gets a random challenge, kept in the connection's state, and the authenticate message
 * that follows is parsed and checked against it by verify_ntlmv2(). Digest keeps no state here, so
 * the caller passes the same realm, nonce and algorithm to digest_challenge() and verify_digest().
 * The helpers at the top read and write little-endian fields, convert text and compute the hashes.
 */
#include "nuvex-engine/tests/http/support/login_verifiers.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

namespace nuvex::engine::http::test {
namespace {

// Bits of the NTLM flags field. The challenge sets all six; of a client's flags, only kUnicode
// affects the parsing.
constexpr std::uint32_t kUnicode = 0x00000001;
constexpr std::uint32_t kRequestTarget = 0x00000004;
constexpr std::uint32_t kNtlm = 0x00000200;
constexpr std::uint32_t kTargetTypeDomain = 0x00010000;
constexpr std::uint32_t kExtendedSessionSecurity = 0x00080000;
constexpr std::uint32_t kTargetInfo = 0x00800000;

// s must lie between 1 and 31, since a shift by 32 is undefined; MD4 below uses 3 to 19.
std::uint32_t rotl(std::uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

// Each byte passes through unsigned char, because a negative char would sign-extend over the other
// byte. The bytes 34 12 (hex) give 0x1234. The caller checks that both bytes exist.
std::uint16_t u16_at(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}
std::uint32_t u32_at(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(u16_at(b, at)) | (static_cast<std::uint32_t>(u16_at(b, at + 2)) << 16);
}
void put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Right for ASCII only: each character gets a zero high byte, so "Az" becomes 41 00 7A 00 in hex.
std::string utf16le(std::string_view ascii) {
  std::string out;
  for (const char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// Drops every high byte, so only ASCII text survives intact; an odd last byte is ignored.
std::string from_utf16le(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) out += bytes[i];
  return out;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The result is the 16 raw bytes, not hex, so that it can serve as the key of the next HMAC.
std::string hmac_md5(std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_md5(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), out, &length);
  return std::string(reinterpret_cast<char*>(out), length);
}

std::string hex_digest(std::string_view algorithm, std::string_view data) {
  // A name other than exactly "SHA-256" selects MD5.
  const EVP_MD* md = algorithm == "SHA-256" ? EVP_sha256() : EVP_md5();
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), out, &length, md, nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[out[i] >> 4];
    hex += kHex[out[i] & 15];
  }
  return hex;
}

// The security buffer (length, allocated, offset) at `at`, cut from the message.
std::optional<std::string_view> field(std::string_view message, std::size_t at) {
  if (message.size() < at + 8) return std::nullopt;
  const std::size_t length = u16_at(message, at);
  const std::size_t offset = u32_at(message, at + 4);
  // Comparing the length with what remains after the offset avoids a sum that could wrap. In a
  // message of 100 bytes, offset 90 allows a length of 10 but not 11.
  if (offset > message.size() || length > message.size() - offset) return std::nullopt;
  return message.substr(offset, length);
}

// Digest parameters: name=value or name="value", separated by commas.
std::map<std::string, std::string> digest_params(std::string_view text) {
  // Names are lowercased so that lookups ignore their case, while values keep theirs; a repeated
  // name keeps its last value. The text realm="a, b", qop=auth gives "a, b" and "auth".
  std::map<std::string, std::string> params;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == ',')) ++i;
    const std::size_t eq = text.find('=', i);
    if (eq == std::string_view::npos) break;
    std::string name(text.substr(i, eq - i));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    i = eq + 1;
    std::string value;
    // Commas inside quotes belong to the value, and a backslash makes the next character literal,
    // so an escaped quote does not end it.
    if (i < text.size() && text[i] == '"') {
      ++i;
      while (i < text.size() && text[i] != '"') {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value += text[i++];
      }
      ++i;
    } else {
      while (i < text.size() && text[i] != ',') value += text[i++];
      while (!value.empty() && value.back() == ' ') value.pop_back();
    }
    params[name] = value;
  }
  return params;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  // Four characters for each started group of three bytes, plus the NUL that EVP_EncodeBlock
  // writes: 5 bytes need 4 * 2 + 1 = 9. The resize below drops the NUL.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3 + 1, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as decoded zero bytes. "TQ==" reports 3, and taking off 2
  // leaves the single byte "M".
  std::size_t length = static_cast<std::size_t>(n);
  if (text.ends_with("==")) {
    length -= 2;
  } else if (text.ends_with("=")) {
    length -= 1;
  }
  out.resize(length);
  return out;
}

std::string md4(std::string_view bytes) {
  std::uint32_t a0 = 0x67452301, b0 = 0xefcdab89, c0 = 0x98badcfe, d0 = 0x10325476;
  std::string msg(bytes);
  const std::uint64_t bit_length = static_cast<std::uint64_t>(bytes.size()) * 8;
  // Padding is a 0x80 byte, zeros up to 56 modulo 64, then the bit length in 8 little-endian
  // bytes, so the total is a multiple of 64. A message of 3 bytes fills one block; one of 56 bytes
  // has no room left for the length and takes two.
  msg += static_cast<char>(0x80);
  while (msg.size() % 64 != 56) msg += '\0';
  for (int i = 0; i < 8; ++i) msg += static_cast<char>((bit_length >> (8 * i)) & 0xFF);
  for (std::size_t block = 0; block < msg.size(); block += 64) {
    std::array<std::uint32_t, 16> x{};
    for (int i = 0; i < 16; ++i) x[i] = u32_at(msg, block + 4 * static_cast<std::size_t>(i));
    std::uint32_t a = a0, b = b0, c = c0, d = d0;
    // Bitwise, f picks y where x1 is set and z elsewhere, g takes the majority of the three, and h
    // is their parity.
    auto f = [](std::uint32_t x1, std::uint32_t y, std::uint32_t z) { return (x1 & y) | (~x1 & z); };
    auto g = [](std::uint32_t x1, std::uint32_t y, std::uint32_t z) { return (x1 & y) | (x1 & z) | (y & z); };
    auto h = [](std::uint32_t x1, std::uint32_t y, std::uint32_t z) { return x1 ^ y ^ z; };
    static constexpr int r1[4] = {3, 7, 11, 19};
    for (int i = 0; i < 16; ++i) {
      // The variables change roles after each step, so one statement serves all sixteen; after
      // every fourth step they are back in their own places, as the sums after the rounds require.
      const std::uint32_t t = rotl(a + f(b, c, d) + x[i], r1[i % 4]);
      a = d; d = c; c = b; b = t;
    }
    static constexpr int order2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    static constexpr int r2[4] = {3, 5, 9, 13};
    for (int i = 0; i < 16; ++i) {
      const std::uint32_t t = rotl(a + g(b, c, d) + x[order2[i]] + 0x5a827999u, r2[i % 4]);
      a = d; d = c; c = b; b = t;
    }
    static constexpr int order3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    static constexpr int r3[4] = {3, 9, 11, 15};
    for (int i = 0; i < 16; ++i) {
      const std::uint32_t t = rotl(a + h(b, c, d) + x[order3[i]] + 0x6ed9eba1u, r3[i % 4]);
      a = d; d = c; c = b; b = t;
    }
    a0 += a; b0 += b; c0 += c; d0 += d;
  }
  std::string out;
  put32(out, a0);
  put32(out, b0);
  put32(out, c0);
  put32(out, d0);
  return out;
}

std::optional<NtlmAuthenticate> parse_ntlm_authenticate(std::string_view message) {
  // The 64-byte minimum covers every fixed field read below, the last being the flags at 60 to 63.
  if (message.size() < 64 || message.substr(0, 8) != std::string_view("NTLMSSP\0", 8) || u32_at(message, 8) != 3) {
    return std::nullopt;
  }
  const auto nt = field(message, 20);
  const auto domain = field(message, 28);
  const auto user = field(message, 36);
  const auto workstation = field(message, 44);
  if (!nt || !domain || !user || !workstation) return std::nullopt;
  NtlmAuthenticate out;
  out.flags = u32_at(message, 60);
  const bool unicode = (out.flags & kUnicode) != 0;
  // The client's own flag says how its names are encoded; the response is binary and is copied as
  // it is.
  auto text = [unicode](std::string_view b) { return unicode ? from_utf16le(b) : std::string(b); };
  out.domain = text(*domain);
  out.user = text(*user);
  out.workstation = text(*workstation);
  out.nt_response = std::string(*nt);
  return out;
}

std::string ntlm_challenge_message(std::string_view server_challenge, std::string_view target) {
  const std::string target_name = utf16le(target);
  std::string info;
  // Each entry is an id, the value's length in bytes and the value; the entry with id 0 ends the
  // list.
  auto av = [&info](std::uint16_t id, std::string_view value) {
    put16(info, id);
    put16(info, static_cast<std::uint16_t>(value.size()));
    info += value;
  };
  av(2, target_name);                  // MsvAvNbDomainName
  av(1, utf16le("FILESERVER"));        // MsvAvNbComputerName
  av(0, "");                           // MsvAvEOL
  // The fixed part is 8 signature + 4 type + 8 target buffer + 4 flags + 8 challenge + 8 reserved
  // + 8 info buffer = 48 bytes. The server challenge must therefore be exactly 8 bytes, or the
  // offsets no longer fit. For the target "DOM" the name takes 6 bytes and the info starts at 54.
  constexpr std::uint32_t kHeader = 48;
  std::string out("NTLMSSP\0", 8);
  put32(out, 2);
  put16(out, static_cast<std::uint16_t>(target_name.size()));
  put16(out, static_cast<std::uint16_t>(target_name.size()));
  put32(out, kHeader);
  put32(out, kUnicode | kRequestTarget | kNtlm | kTargetTypeDomain | kExtendedSessionSecurity | kTargetInfo);
  out += server_challenge;
  out += std::string(8, '\0');
  put16(out, static_cast<std::uint16_t>(info.size()));
  put16(out, static_cast<std::uint16_t>(info.size()));
  put32(out, kHeader + static_cast<std::uint32_t>(target_name.size()));
  out += target_name;
  out += info;
  return out;
}

bool verify_ntlmv2(const NtlmAuthenticate& message, std::string_view server_challenge, const NtlmAccount& account) {
  if (upper(message.user) != upper(account.user) || message.domain != account.domain) return false;
  // This also guarantees that the two version bytes read from the blob below exist.
  if (message.nt_response.size() < 16 + 28) return false;  // NTProofStr and the blob's fixed part
  const std::string nt_hash = md4(utf16le(account.password));
  // Only the user name is upper-cased for the key; the domain goes in as the client sent it.
  const std::string v2_hash = hmac_md5(nt_hash, utf16le(upper(message.user) + message.domain));
  const std::string blob = message.nt_response.substr(16);
  if (blob[0] != 1 || blob[1] != 1) return false;
  // The proof covers the challenge and the whole blob, under a key derived from password, user and
  // domain; a change in any of these gives another proof.
  const std::string proof = hmac_md5(v2_hash, std::string(server_challenge) + blob);
  return proof == message.nt_response.substr(0, 16);
}

AuthServerAnswer answer_ntlm(const AuthServerRequest& request, ConnectionState& state, const NtlmAccount& account,
                             const std::vector<std::string>& other_challenges, std::vector<NtlmAuthenticate>* seen,
                             std::mutex* seen_mutex, const std::string& body) {
  AuthServerAnswer refuse{401, {}, "login wanted"};
  for (const auto& c : other_challenges) refuse.headers.emplace_back("WWW-Authenticate", c);
  refuse.headers.emplace_back("WWW-Authenticate", "NTLM");
  const auto authorization = request.header("authorization");
  if (!authorization || !authorization->starts_with("NTLM ")) return refuse;
  const auto message = base64_decode(authorization->substr(5));
  if (!message || message->size() < 12 || message->substr(0, 8) != std::string_view("NTLMSSP\0", 8)) return refuse;
  const std::uint32_t type = u32_at(*message, 8);
  if (type == 1) {
    std::string challenge(8, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(challenge.data()), 8);
    // Kept for this connection only: an authenticate message arriving on another one finds no
    // challenge and is refused. A second negotiate message replaces the first challenge.
    state.server_challenge = challenge;
    return AuthServerAnswer{401,
                            {{"WWW-Authenticate", "NTLM " + base64_encode(ntlm_challenge_message(challenge, account.domain))}},
                            "negotiating"};
  }
  // Types other than 1 all come here, and the parser accepts only type 3.
  const auto parsed = parse_ntlm_authenticate(*message);
  if (!parsed || !state.server_challenge) return refuse;
  // Recorded before the password check, so tests also see the logins that fail. When seen is
  // given, seen_mutex must be too.
  if (seen != nullptr) {
    std::lock_guard lock(*seen_mutex);
    seen->push_back(*parsed);
  }
  if (!verify_ntlmv2(*parsed, *state.server_challenge, account)) return refuse;
  return AuthServerAnswer{200, {}, body};
}

// The realm and nonce are put between quotes unescaped, so they must not contain quotes or
// backslashes.
std::string digest_challenge(std::string_view realm, std::string_view nonce, std::string_view algorithm) {
  return "Digest realm=\"" + std::string(realm) + "\", qop=\"auth\", algorithm=" + std::string(algorithm) +
         ", nonce=\"" + std::string(nonce) + "\"";
}

bool verify_digest(std::string_view authorization, std::string_view method, std::string_view user,
                   std::string_view password, std::string_view realm, std::string_view nonce,
                   std::string_view algorithm) {
  if (!authorization.starts_with("Digest ")) return false;
  auto p = digest_params(authorization.substr(7));
  // Looking up a missing parameter yields an empty string, so a login without a qop, for instance,
  // is refused here.
  if (p["username"] != user || p["realm"] != realm || p["nonce"] != nonce || p["qop"] != "auth") return false;
  // A client may leave the algorithm out; the hashes then use the one the caller passed.
  if (p.count("algorithm") != 0 && p["algorithm"] != algorithm) return false;
  const std::string ha1 = hex_digest(algorithm, std::string(user) + ":" + std::string(realm) + ":" + std::string(password));
  const std::string ha2 = hex_digest(algorithm, std::string(method) + ":" + p["uri"]);
  // The first hash binds user, realm and password, the second the method and the uri the client
  // named. The response joins both with the nonce, count and client nonce, and must match in
  // lowercase hex.
  const std::string want =
      hex_digest(algorithm, ha1 + ":" + p["nonce"] + ":" + p["nc"] + ":" + p["cnonce"] + ":" + p["qop"] + ":" + ha2);
  return p["response"] == want;
}

}  // namespace nuvex::engine::http::test
