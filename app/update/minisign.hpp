#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Minisign public keys and signatures, and their check in prehashed mode (Ed25519 over the
// BLAKE2b-512 hash of the file), over libsodium.
namespace nuvex::app::update {

inline constexpr std::string_view kInvalidEncodingText = "Invalid encoding in minisign data";
inline constexpr std::string_view kUnsupportedAlgorithmText = "This signature algorithm is not supported by this implementation";

using KeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED"; "Ed" is a legacy signature over the file itself
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // the third line after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// Standard base64 with "=" padding.
std::string encode_base64(std::string_view bytes);
// A key or signature file's text ("untrusted comment: ...") as the base64 the program is given;
// any other text is taken for that base64 already and left as it is.
std::string minisign_text_as_base64(const std::string& content);

// Standard base64 with canonical "=" padding; none for anything else (white space included).
std::optional<std::string> decode_base64_strict(std::string_view text);

// A public key file's text: an untrusted comment line, then the base64 of "Ed", the key id and
// the key. Lines end in LF or CRLF. Refusals: kInvalidEncodingText, kUnsupportedAlgorithmText.
std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view text);

// A signature file's four lines: an untrusted comment, the base64 of the algorithm, key id and
// signature (74 bytes), "trusted comment: " and the comment, the base64 of the global signature
// (64 bytes). Refusals: kInvalidEncodingText, kUnsupportedAlgorithmText.
std::expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view text);

// The BLAKE2b-512 hash a prehashed signature covers.
using Prehash = std::array<std::uint8_t, 64>;
Prehash prehash(std::span<const std::uint8_t> bytes);
// The same of a file, read in blocks; a read failure gives "<path>: <system text>".
std::expected<Prehash, std::string> prehash_file(const std::filesystem::path& file);

// Whether the signature is a prehashed one by this key over the hashed bytes and its trusted
// comment. Legacy signatures are refused.
bool minisign_verify_prehashed(const MinisignPublicKey& key, const MinisignSignature& signature, const Prehash& hash);

}  // namespace nuvex::app::update
