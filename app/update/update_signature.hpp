#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// Whether a downloaded package is the one the maker signed, for the file name the manifest gives.
namespace nuvex::app::update {

inline constexpr std::string_view kSignatureInvalidText =
    "The update package's signature is not valid for Vandu \u2014 not installed.";
inline constexpr std::string_view kSignedNameMismatchText =
    "The signed package name doesn't match the update manifest \u2014 not installed.";

// The check with a given key: `key` is the base64 of a minisign public key file's text,
// `signature` the base64 of a signature file's text (spaces and line breaks around either are
// dropped). In order: "bad public key", "public key: <reason>", "bad signature encoding",
// "signature: <reason>", kSignatureInvalidText (another key, a legacy signature, bytes or
// comment changed), kSignedNameMismatchText (the trusted comment does not hold `name`).
std::expected<void, std::string> verify_with_key(std::string_view key, std::span<const std::uint8_t> bytes,
                                                 std::string_view signature, std::string_view name);

// The same check of a file, hashed as it is read (the package read back from disk): a read
// failure, after the signature has been read, gives "<path>: <system text>".
std::expected<void, std::string> verify_file_with_key(std::string_view key, const std::filesystem::path& file,
                                                      std::string_view signature, std::string_view name);

// The key this program trusts: the build's constant, or the one a test-bridge run was given.
std::string update_public_key();

// The checks with update_public_key().
std::expected<void, std::string> verify_update_signature(std::span<const std::uint8_t> bytes,
                                                         std::string_view signature, std::string_view name);
std::expected<void, std::string> verify_update_file(const std::filesystem::path& file, std::string_view signature,
                                                    std::string_view name);

// Test-bridge builds only (`--update-key FILE`): trust this key (the base64 text) instead of the
// built-in one. Defined only where VANDU_TEST_BRIDGE is, so a released build cannot link a call.
void set_test_update_key(std::string key);

}  // namespace nuvex::app::update
