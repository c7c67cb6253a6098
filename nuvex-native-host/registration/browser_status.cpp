/*
 * Builds a browser's status row by following the chain a browser follows: key, manifest file, then
 * the program path inside it. The row is filled as the chain is walked, and the first link that
 * cannot be followed returns what is known so far. Registration, the allowed list and the host
 * match are therefore set together, and only once the manifest has passed its checks. Other
 * registration code reuses the manifest's allowed list and the path comparison.
 */
#include "nuvex-native-host/registration/browser_status.hpp"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-native-host/registration/browser_folders.hpp"
#include "nuvex-native-host/registration/manifest.hpp"

namespace nuvex::native_host::registration {
namespace {

std::filesystem::path resolved(const std::filesystem::path& p) {
  char buffer[PATH_MAX];
  // realpath fails when some part of the path does not exist, so a program that is gone is still
  // compared by its written path.
  if (::realpath(p.c_str(), buffer) == nullptr) return p;
  return buffer;
}

std::optional<json::Value> read_manifest(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  auto parsed = json::parse(content);
  // Text that parses to an array or a bare value is refused here, so callers can look up members
  // without checking the type again.
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return std::move(*parsed);
}

// The allowed list: `allowed_origins` when present (empty when it is not an array), else
// `allowed_extensions` the same way, else empty.
std::vector<std::string> allowed_list(const json::Value& manifest) {
  // Presence decides, not usefulness: with "allowed_origins": 5 and "allowed_extensions": ["a"]
  // the result is empty, as the second key is never looked at.
  for (auto key : {"allowed_origins", "allowed_extensions"}) {
    if (const auto* list = manifest.find(key)) {
      if (const auto* array = list->as_array()) return json_strings(*array);
      return {};
    }
  }
  return {};
}

// Takes the lookup result directly, so a missing member, a member of another type and a different
// string all give false.
bool is_string(const json::Value* v, std::string_view expected) {
  return v != nullptr && v->as_string() != nullptr && *v->as_string() == expected;
}

}  // namespace

std::vector<std::string> manifest_allowed_list(const std::filesystem::path& file) {
  auto manifest = read_manifest(file);
  return manifest ? allowed_list(*manifest) : std::vector<std::string>{};
}

BrowserStatus browser_status(Browser browser, const std::filesystem::path& host, const platform::Environment& env,
                             const HostRegistry& registry) {
  const auto& info = browser_info(browser);
  BrowserStatus status;
  status.browser = browser;
  status.name = std::string(info.name);
  status.location = text::to_valid_utf8(browser_manifest_folder(browser, env).native());
  if (info.note) status.note = std::string(*info.note);
  status.installed = browser_installed(browser, env);

  auto key = browser_key_path(browser, env);
  auto named = registry.read(key);
  // Without a readable key the row keeps its name, location, note and installed flag, and
  // manifest_path stays unset.
  if (!named) return status;
  // Set before the manifest is opened, so a link whose target is gone still shows what it names.
  // The text is the target as stored, not the joined path used for reading.
  status.manifest_path = text::to_valid_utf8(named->native());
  // A relative link target counts from the link's own folder, as the browser reads it.
  auto file = named->is_absolute() ? *named : key.parent_path() / *named;

  auto manifest = read_manifest(file);
  if (!manifest) return status;
  bool name_matches = is_string(manifest->find("name"), kNativeHostName);
  bool type_matches = is_string(manifest->find("type"), "stdio");
  const auto* path_value = manifest->find("path");
  // All three members must be right before anything below is set; a manifest with another name or
  // type counts as not registered even if its path is this host.
  if (!name_matches || !type_matches || path_value == nullptr || path_value->as_string() == nullptr) return status;

  std::filesystem::path program(*path_value->as_string());
  // A relative program counts from the manifest's folder: "host" in /d/m.json becomes /d/host.
  if (!program.is_absolute()) program = file.parent_path() / program;
  status.registered = true;
  status.allowed = allowed_list(*manifest);
  status.points_to_this_host = same_host_path(program, host);
  return status;
}

std::vector<BrowserStatus> browser_statuses(std::span<const Browser> browsers, const std::filesystem::path& host,
                                            const platform::Environment& env, const HostRegistry& registry) {
  std::vector<BrowserStatus> out;
  for (auto browser : selected_or_all(browsers)) out.push_back(browser_status(browser, host, env, registry));
  return out;
}

bool same_host_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  // A manifest stores the host path with ill-formed UTF-8 replaced, so both sides get the same
  // conversion; otherwise a host with such bytes in its name would not match its own manifest.
  return text::to_valid_utf8(resolved(a).native()) == text::to_valid_utf8(resolved(b).native());
}

}  // namespace nuvex::native_host::registration
