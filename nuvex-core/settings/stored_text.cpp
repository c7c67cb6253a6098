/*
 * Converts the settings to and from their stored text, sealing the secrets on the way out and
 * opening them on the way in. Writing seals a copy, so the caller's settings keep their plain
 * values. Both directions walk for_each_secret, so a secret added there is handled in each.
 */
#include "nuvex-core/settings/stored_text.hpp"

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/settings/secrets.hpp"

namespace nuvex::core::settings {
namespace {

constexpr std::string_view kStoredTextTarget = "nuvex_core::settings";

}  // namespace

json::Result<std::string> to_stored_text(const Settings& settings, const platform::DataProtection& protection) {
  Settings copy = settings;
  std::string failure;
  for_each_secret(copy, [&](std::string_view section, std::string_view key, std::string& value) {
    // The walk cannot be stopped from inside, so after a first failure the remaining secrets are
    // skipped and that first message is kept.
    if (value.empty() || !failure.empty()) return;
    const std::string name = std::string(section) + "." + std::string(key);
    auto sealed = protection.protect(value);
    if (!sealed) {
      failure = "cannot protect " + std::string(name) + ": " + sealed.error();
      return;
    }
    value = std::move(*sealed);
  });
  // Has to come before serializing, since after a failure the copy still holds a secret in clear.
  if (!failure.empty()) return json::fail(std::move(failure));
  return copy.serialize_compact();
}

json::Result<Settings> from_stored_text(std::string_view text, const platform::DataProtection& protection,
                                        const DownloadDirSource& source, std::vector<std::string>* defaulted) {
  auto read = defaulted ? Settings::from_text_keeping_readable(text, source, *defaulted) : Settings::from_text(text, source);
  if (!read) return read;
  for_each_secret(*read, [&](std::string_view section, std::string_view key, std::string& value) {
    if (!platform::DataProtection::is_protected(value)) return;
    const std::string name = std::string(section) + "." + std::string(key);
    std::string plain = protection.unprotect(value);
    // Empty can stand for failure because to_stored_text does not seal an empty secret.
    if (plain.empty()) {
      log::warn(kStoredTextTarget, "a stored secret could not be unprotected; it reads as empty", {{"field", name}});
    }
    value = std::move(plain);
  });
  return read;
}

}  // namespace nuvex::core::settings
