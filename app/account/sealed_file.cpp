/*
 * Keeps small secrets on disk in sealed form: writing seals first and then replaces the file in
 * one step, reading undoes the seal, and removal deletes the file. Reading folds its failures into
 * "none", while writing and removing report theirs as text.
 */
#include "app/account/sealed_file.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

#include "nuvex-base/platform/atomic_file.hpp"
#include "nuvex-base/platform/data_protection.hpp"

namespace nuvex::app::account {

std::expected<void, std::string> write_sealed_file(const platform::DataProtection& protection,
                                                   const std::filesystem::path& path, std::string_view plain) {
  auto sealed = protection.protect(plain);
  if (!sealed) return std::unexpected("cannot seal " + path.filename().string() + ": " + sealed.error());
  auto written = platform::write_file_atomic(path, *sealed, 0600);
  if (!written) return std::unexpected(written.error().message());
  return {};
}

std::optional<std::string> read_sealed_file(const platform::DataProtection& protection,
                                            const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Content without the seal's mark is turned away before unprotect sees it, so a plain text file
  // is not accepted as a stored value.
  if (in.bad() || !platform::DataProtection::is_protected(text)) return std::nullopt;
  std::string plain = protection.unprotect(text);
  // An empty result is how a failed unseal shows here, which is why a sealed empty value cannot be
  // told from a failure.
  if (plain.empty()) return std::nullopt;
  return plain;
}

std::expected<void, std::string> remove_sealed_file(const std::filesystem::path& path) {
  std::error_code ec;
  // With an error code the call does not throw on file system errors, and a missing file leaves
  // the code clear.
  std::filesystem::remove(path, ec);
  if (ec) return std::unexpected("cannot delete " + path.string() + ": " + ec.message());
  return {};
}

}  // namespace nuvex::app::account
