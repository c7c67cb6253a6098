/*
 * Checks a package against a minisign signature and against the file name the manifest gives. The
 * memory and file variants differ only in how they hash the package: both hand a hashing callback
 * to one shared routine, which fixes the order of the steps and so which fault is reported first.
 * The variants without a key argument take a copy of the program's key and pass it on. In
 * test-bridge builds that key can be replaced at run time, under a lock.
 */
#include "app/update/update_signature.hpp"

#include <mutex>
#include <optional>

#include "app/update/detail/built_in_key.hpp"
#include "app/update/minisign.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::app::update {

namespace {

// The base64 text trimmed and decoded, when that gives UTF-8.
std::optional<std::string> decoded_text(std::string_view text) {
  // Only the ends are trimmed; white space inside the text reaches the decoder.
  auto bytes = decode_base64_strict(text::trim(text));
  if (!bytes || !text::is_valid_utf8(*bytes)) return std::nullopt;
  return std::move(*bytes);
}

#ifdef VANDU_TEST_BRIDGE
// Guards test_key, which is read for a check and written by the setter.
std::mutex test_key_mutex;  // "test update key lock"
std::optional<std::string> test_key;
#endif

// Steps in order, the package hashed by `hash` once key and signature have been read.
std::expected<void, std::string> verify_hashed(std::string_view key, std::string_view signature, std::string_view name,
                                               const std::function<std::expected<Prehash, std::string>()>& hash) {
  auto key_text = decoded_text(key);
  if (!key_text) return std::unexpected(std::string("bad public key"));
  auto public_key = parse_minisign_public_key(*key_text);
  if (!public_key) return std::unexpected("public key: " + public_key.error());
  auto signature_text = decoded_text(signature);
  if (!signature_text) return std::unexpected(std::string("bad signature encoding"));
  auto parsed = parse_minisign_signature(*signature_text);
  if (!parsed) return std::unexpected("signature: " + parsed.error());
  // Hashing waits until key and signature have parsed, so a malformed one costs no read of a large
  // package and its fault is reported ahead of a read error.
  auto hashed = hash();
  if (!hashed) return std::unexpected(std::move(hashed.error()));
  // This must precede the name comparison, because until it succeeds the comment is unverified
  // text.
  if (!minisign_verify_prehashed(*public_key, *parsed, *hashed)) return std::unexpected(std::string(kSignatureInvalidText));
  // The global signature covers the comment, so the name in it is the signer's.
  if (parsed->trusted_comment.find(name) == std::string::npos) return std::unexpected(std::string(kSignedNameMismatchText));
  return {};
}

}  // namespace

std::expected<void, std::string> verify_with_key(std::string_view key, std::span<const std::uint8_t> bytes,
                                                 std::string_view signature, std::string_view name) {
  // The capture copies the span, not the bytes, so the caller's buffer must stay unchanged until
  // the call returns.
  return verify_hashed(key, signature, name, [bytes]() -> std::expected<Prehash, std::string> { return prehash(bytes); });
}

std::expected<void, std::string> verify_file_with_key(std::string_view key, const std::filesystem::path& file,
                                                      std::string_view signature, std::string_view name) {
  // Capturing by reference is enough, since the callback runs before verify_hashed returns and is
  // not kept.
  return verify_hashed(key, signature, name, [&file] { return prehash_file(file); });
}

// Returns a copy made while the lock is held, so a later change of the test key cannot alter a
// check already under way.
std::string update_public_key() {
#ifdef VANDU_TEST_BRIDGE
  std::lock_guard lock(test_key_mutex);
  if (test_key) return *test_key;
#endif
  return std::string(detail::built_in_update_key());
}

std::expected<void, std::string> verify_update_signature(std::span<const std::uint8_t> bytes,
                                                         std::string_view signature, std::string_view name) {
  // The named string keeps the key's text alive for the view passed on.
  const std::string key = update_public_key();
  return verify_with_key(key, bytes, signature, name);
}

std::expected<void, std::string> verify_update_file(const std::filesystem::path& file, std::string_view signature,
                                                    std::string_view name) {
  const std::string key = update_public_key();
  return verify_file_with_key(key, file, signature, name);
}

#ifdef VANDU_TEST_BRIDGE
// A test-bridge build's `--update-key FILE`.
void set_test_update_key(std::string key) {
  // Takes effect from the next update_public_key() call; an empty string still counts as a set
  // key.
  std::lock_guard lock(test_key_mutex);
  test_key = std::move(key);
}
#endif

}  // namespace nuvex::app::update
