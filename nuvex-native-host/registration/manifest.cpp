/*
 * Builds the JSON manifests that tell browsers which program to start and for which extensions,
 * and turns them into file text. Both families share one object builder and differ in the list's
 * key and the form of its entries: origins for Chromium, bare ids for Firefox. The helpers for
 * file names and string lists serve the code that writes these files and reads them back.
 */
#include "nuvex-native-host/registration/manifest.hpp"

#include <string>

#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/text/utf8.hpp"

namespace nuvex::native_host::registration {
namespace {

constexpr std::string_view kChromeScheme = "chrome-extension://";

json::Value manifest(std::string_view list_key, std::vector<std::string> allowed, const std::filesystem::path& host) {
  json::Array list(allowed.begin(), allowed.end());
  json::Object object;
  object.emplace(std::string(list_key), std::move(list));
  object.emplace("description", kManifestDescription);
  object.emplace("name", kNativeHostName);
  // JSON text has to be valid Unicode while a Linux path may hold any bytes, so ill-formed parts
  // are replaced; same_host_path applies the same conversion when comparing.
  object.emplace("path", text::to_valid_utf8(host.native()));
  object.emplace("type", "stdio");
  return object;
}

}  // namespace

std::filesystem::path manifest_path(Browser browser, const std::filesystem::path& folder) {
  // Only the family matters, so browsers of one family share a file in the same folder.
  auto suffix = browser_info(browser).family == BrowserFamily::Chromium ? ".chromium.json" : ".firefox.json";
  return folder / (std::string(kNativeHostName) + suffix);
}

std::string chrome_origin(std::string_view id) {
  if (id.starts_with(kChromeScheme)) return id.ends_with('/') ? std::string(id) : std::string(id) + "/";
  return std::string(kChromeScheme) + std::string(id) + "/";
}

std::vector<std::string> chrome_origins(std::span<const std::string> ids) {
  std::vector<std::string> out;
  out.reserve(ids.size());
  for (const auto& id : ids) out.push_back(chrome_origin(id));
  return out;
}

json::Value chromium_manifest(const std::filesystem::path& host, std::span<const std::string> chrome_ids) {
  return manifest("allowed_origins", chrome_origins(chrome_ids), host);
}

json::Value firefox_manifest(const std::filesystem::path& host, std::span<const std::string> firefox_ids) {
  // The braces copy the ids into a new vector, which the builder takes by value.
  return manifest("allowed_extensions", {firefox_ids.begin(), firefox_ids.end()}, host);
}

// Registration compares this text byte for byte with the file on disk, so a change in layout makes
// existing manifests be rewritten at the next registration.
std::string manifest_text(const json::Value& manifest) { return json::to_pretty_text(manifest) + "\n"; }

std::vector<std::string> json_strings(const json::Array& array) {
  std::vector<std::string> out;
  for (const auto& element : array) {
    if (const auto* s = element.as_string()) out.push_back(*s);
  }
  return out;
}

}  // namespace nuvex::native_host::registration
