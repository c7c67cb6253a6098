/*
 * Reads minisign's key and signature texts and verifies prehashed signatures with libsodium. The
 * parsers walk the text line by line, decode the base64 lines to an exact number of bytes and cut
 * fixed fields out of them. Their results go to minisign_verify_prehashed together with a 64-byte
 * hash from prehash or prehash_file. Each function that uses libsodium calls sodium_init itself,
 * which may be repeated, so callers have no start-up order to keep.
 */
#include "app/update/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "nuvex-base/platform/whole_file.hpp"

namespace nuvex::app::update {

namespace {

constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// The lines of a text as split by LF, a CR before the LF dropped (as for CRLF files).
class Lines {
 public:
  explicit Lines(std::string_view text) : rest_(text) {}
  std::optional<std::string_view> next() {
    // A closing LF adds no empty last line, while an empty line in the middle counts: "a", LF, LF,
    // "b" gives "a", "" and "b".
    if (rest_.empty()) return std::nullopt;
    std::size_t end = rest_.find('\n');
    std::string_view line = rest_.substr(0, end);
    // Without a further LF the line was all that remained, so the rest becomes empty and the next
    // call ends the walk.
    rest_ = end == std::string_view::npos ? std::string_view{} : rest_.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
  }

 private:
  std::string_view rest_;
};

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A missing line, bad base64 and a wrong length all give none, and the parsers report all three as
// invalid encoding.
std::optional<std::string> decoded_line(Lines& lines, std::size_t size) {
  auto line = lines.next();
  if (!line) return std::nullopt;
  auto bytes = decode_base64_strict(trim_ascii(*line));
  // The exact size is what keeps the fixed offsets used by the parsers within the data.
  if (!bytes || bytes->size() != size) return std::nullopt;
  return std::move(*bytes);
}

// Copies N bytes without testing the length, so the source must hold at least N; the sizes
// demanded from decoded_line see to that.
template <std::size_t N>
void copy_bytes(std::string_view from, std::array<std::uint8_t, N>& to) {
  std::copy_n(reinterpret_cast<const std::uint8_t*>(from.data()), N, to.begin());
}

std::unexpected<std::string> invalid() { return std::unexpected(std::string(kInvalidEncodingText)); }

}  // namespace

std::string encode_base64(std::string_view bytes) {
  if (sodium_init() < 0) return {};
  // The length libsodium gives includes a closing NUL: 3 bytes need 5 characters here, and 4
  // remain after the pop_back.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the closing NUL
  return out;
}

std::string minisign_text_as_base64(const std::string& content) {
  // Text that starts like a minisign file is wrapped in base64; anything else is taken to be
  // wrapped already and returned unchanged.
  return content.starts_with("untrusted comment:") ? encode_base64(content) : content;
}

std::optional<std::string> decode_base64_strict(std::string_view text) {
  if (sodium_init() < 0) return std::nullopt;
  // Four characters give at most three bytes, and the + 3 covers what the division cuts off: 56
  // characters get 45 bytes of room for the 42 of a key line.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t size = 0;
  const char* end = nullptr;
  // No characters are set to be ignored, so decoding stops at a space or line break. Comparing end
  // with the end of the text then refuses input such as "YWJj YWJj", which would otherwise pass as
  // its first half.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr, &size,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view text) {
  Lines lines(text);
  // The line must exist, but its content is not examined.
  if (!lines.next()) return invalid();  // the untrusted comment
  auto bytes = decoded_line(lines, 2 + 8 + 32);
  if (!bytes) return invalid();
  if (bytes->substr(0, 2) != "Ed") return std::unexpected(std::string(kUnsupportedAlgorithmText));
  MinisignPublicKey key;
  copy_bytes(std::string_view(*bytes).substr(2, 8), key.key_id);
  copy_bytes(std::string_view(*bytes).substr(10, 32), key.key);
  return key;
}

std::expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view text) {
  Lines lines(text);
  if (!lines.next()) return invalid();  // the untrusted comment
  auto head = decoded_line(lines, 2 + 8 + 64);
  if (!head) return invalid();
  auto comment = lines.next();
  if (!comment || !comment->starts_with(kTrustedPrefix)) return invalid();
  auto global = decoded_line(lines, 64);
  if (!global) return invalid();
  // Looked at only after all four lines were read, so a text with a broken later line is called
  // invalid even if its algorithm is unknown too.
  const std::string_view algorithm = std::string_view(*head).substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return std::unexpected(std::string(kUnsupportedAlgorithmText));
  MinisignSignature signature;
  // "ED" signs the 64-byte hash of the file and "Ed" the file itself. Both parse, but
  // minisign_verify_prehashed refuses the second.
  signature.prehashed = algorithm == "ED";
  copy_bytes(std::string_view(*head).substr(2, 8), signature.key_id);
  copy_bytes(std::string_view(*head).substr(10, 64), signature.signature);
  // Kept without the prefix and otherwise untrimmed, because the global signature covers exactly
  // these bytes.
  signature.trusted_comment = std::string(comment->substr(kTrustedPrefix.size()));
  copy_bytes(std::string_view(*global), signature.global_signature);
  return signature;
}

Prehash prehash(std::span<const std::uint8_t> bytes) {
  Prehash hash{};
  static_assert(crypto_generichash_BYTES_MAX == std::tuple_size_v<Prehash>);
  // There is no way to report an error here: if libsodium cannot start, the hash stays all zeros,
  // and the verifier makes the same test before it uses a hash.
  if (sodium_init() >= 0) crypto_generichash(hash.data(), hash.size(), bytes.data(), bytes.size(), nullptr, 0);
  return hash;
}

std::expected<Prehash, std::string> prehash_file(const std::filesystem::path& file) {
  if (sodium_init() < 0) return std::unexpected(file.string() + ": cannot start libsodium");
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  // Blocks of 1 MiB keep a large package out of memory. The result equals prehash over the whole
  // content, as both use no key and the same 64-byte output.
  auto read = platform::read_file_blocks(file, 1 << 20, [&state](std::string_view block) {
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(block.data()), block.size());
    return true;
  });
  if (!read) return std::unexpected(file.string() + ": " + read.error().message());
  Prehash hash{};
  crypto_generichash_final(&state, hash.data(), hash.size());
  return hash;
}

bool minisign_verify_prehashed(const MinisignPublicKey& key, const MinisignSignature& signature, const Prehash& hash) {
  if (sodium_init() < 0) return false;
  // The key id is only a label that tells a foreign key early; the proof is the signature check
  // that follows.
  if (signature.key_id != key.key_id || !signature.prehashed) return false;
  if (crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(), key.key.data()) != 0) return false;
  // The global signature covers the 64 signature bytes followed by the trusted comment, so a
  // comment of 35 characters makes 99 bytes. This ties the comment, and a file name in it, to this
  // one signature.
  std::vector<std::uint8_t> global;
  global.reserve(signature.signature.size() + signature.trusted_comment.size());
  global.insert(global.end(), signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  return crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(), key.key.data()) == 0;
}

}  // namespace nuvex::app::update
