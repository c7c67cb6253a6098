/*
 * Turns one parsed JSON object into a release record, or into nothing when a required part is
 * missing, has the wrong type or fails its check. The version, the package's address and its
 * signature are required, while the three descriptive texts may be absent. The address only
 * supplies the file name, so its host and folders are not kept in the record.
 */
#include "app/update/update_manifest.hpp"

namespace nuvex::app::update {

namespace {

// A value of another type counts as absent, so a number under "notes" does not reject the release.
std::optional<std::string> optional_string(const json::Value& object, std::string_view key) {
  const json::Value* v = object.find(key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return *v->as_string();
}

const std::string* string_at(const json::Value& object, std::string_view key) {
  const json::Value* v = object.find(key);
  return v == nullptr ? nullptr : v->as_string();
}

}  // namespace

bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    // The unsigned loop variable matters: as negative signed chars, the bytes of non-ASCII UTF-8
    // would fall below 0x20 and be refused.
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

std::optional<UpdateManifest> parse_update_manifest(const json::Value& value) {
  if (!value.is_object()) return std::nullopt;
  const std::string* version_text = string_at(value, "version");
  if (version_text == nullptr) return std::nullopt;
  std::string_view version = *version_text;
  while (version.starts_with('v')) version.remove_prefix(1);
  auto parsed = SemanticVersion::parse(version);
  if (!parsed) return std::nullopt;

  const json::Value* platforms = value.find("platforms");
  if (platforms == nullptr || !platforms->is_object()) return std::nullopt;
  const json::Value* package = platforms->find(kPlatformKey);
  if (package == nullptr || !package->is_object()) return std::nullopt;
  const std::string* url = string_at(*package, "url");
  if (url == nullptr) return std::nullopt;
  // "feed/1.2.0/app.bin" gives "app.bin", and text without a separator is taken whole. A trailing
  // "/" gives an empty name, which is refused below.
  const std::size_t cut = url->find_last_of("/\\");
  std::string file = cut == std::string::npos ? *url : url->substr(cut + 1);
  // The name comes from an unsigned file and is joined to a folder or an address.
  if (!is_plain_file_name(file)) return std::nullopt;
  const std::string* signature = string_at(*package, "signature");
  if (signature == nullptr) return std::nullopt;

  return UpdateManifest{.version = std::move(*parsed),
                        .file = std::move(file),
                        .signature = *signature,
                        .notes = optional_string(value, "notes"),
                        .pub_date = optional_string(value, "pub_date"),
                        .build = optional_string(value, "build")};
}

std::string_view without_bom(std::string_view bytes) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (bytes.starts_with(kBom)) bytes.remove_prefix(kBom.size());
  return bytes;
}

}  // namespace nuvex::app::update
