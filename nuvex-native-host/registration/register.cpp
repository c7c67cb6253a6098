/*
 * Registers the host with browsers and undoes it, working on the folders and keys a site object
 * supplies. Registering writes the family manifest first and then points the browser's key at it;
 * unregistering removes keys first and family manifests afterwards. Both treat an empty selection
 * as all browsers, stop at the first reported error without rolling back, and finish by reading
 * the status afresh, so the rows show what is really in place.
 */
#include "nuvex-native-host/registration/register.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "nuvex-base/platform/atomic_file.hpp"
#include "nuvex-native-host/paths/data_dir.hpp"
#include "nuvex-native-host/registration/browser_folders.hpp"
#include "nuvex-native-host/registration/linux_host_registry.hpp"
#include "nuvex-native-host/registration/manifest.hpp"

namespace nuvex::native_host::registration {
namespace {

// The owner may write, everyone may read.
constexpr mode_t kManifestMode = 0644;

bool holds(const std::filesystem::path& file, std::string_view bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return !in.bad() && content == bytes;
}

std::expected<void, RegistrationError> write_manifest(const std::filesystem::path& file, std::string_view text) {
  // Checked before the folders are made, so repeating a registration with the same options leaves
  // the manifest untouched.
  if (holds(file, text)) return {};
  if (auto made = make_folders(file.parent_path()); !made) return made;
  auto written = platform::write_file_atomic(file, text, kManifestMode, {.skip_unchanged = true});
  if (!written) return std::unexpected(RegistrationError{file, written.error().code});
  return {};
}

bool contains(std::span<const Browser> list, Browser b) { return std::ranges::find(list, b) != list.end(); }

}  // namespace

RegistrationSite process_site() {
  // The site holds references to these two, so they are static to outlive this call. The data
  // folder is resolved anew each time.
  static const platform::ProcessEnvironment env;
  static LinuxHostRegistry registry;
  return RegistrationSite{env, registry, paths::native_messaging_dir(paths::resolve_data_dir())};
}

std::expected<std::vector<BrowserStatus>, RegistrationError> register_browsers(const RegisterOptions& options,
                                                                               const RegistrationSite& site) {
  auto browsers = selected_or_all(options.browsers);
  const auto& folder = options.manifest_folder ? *options.manifest_folder : site.default_manifest_folder;
  for (auto browser : browsers) {
    auto file = manifest_path(browser, folder);
    auto manifest = browser_info(browser).family == BrowserFamily::Chromium
                        ? chromium_manifest(options.host, options.chrome_extension_ids)
                        : firefox_manifest(options.host, options.firefox_extension_ids);
    // The manifest goes before the key, so a new key never names a file that failed to be written.
    // For a second browser of the same family the bytes already match and nothing is written.
    if (auto written = write_manifest(file, manifest_text(manifest)); !written) return std::unexpected(written.error());

    // A link names its target from its own folder, so it always names the manifest absolutely.
    std::error_code ec;
    auto target = std::filesystem::absolute(file, ec);
    if (ec) return std::unexpected(RegistrationError{file, ec});
    auto key = browser_key_path(browser, site.env);
    // Compares the exact text, since path equality would treat "/a//b" and "/a/b" as the same. A
    // key that cannot be read falls through to the write, as does a regular file in its place,
    // which reads as its own path.
    if (auto current = site.registry.read(key); current && current->native() == target.native()) continue;
    if (auto set = site.registry.write(key, target); !set) return std::unexpected(set.error());
  }
  return browser_statuses(browsers, options.host, site.env, site.registry);
}

std::expected<std::vector<BrowserStatus>, RegistrationError> unregister_browsers(
    std::span<const Browser> browsers, const std::optional<std::filesystem::path>& manifest_folder,
    const RegistrationSite& site) {
  auto selected = selected_or_all(browsers);

  std::vector<std::filesystem::path> removed;
  for (auto browser : selected) {
    auto key = browser_key_path(browser, site.env);
    // Selected browsers may share a key, which needs removing only once.
    if (std::ranges::find(removed, key) != removed.end()) continue;
    // If two browsers read the same key and only one is selected, the key stays, because removing
    // it would unregister the other as well.
    bool shared_with_unselected = std::ranges::any_of(kDefaultOrder, [&](Browser other) {
      return !contains(selected, other) && browser_key_path(other, site.env) == key;
    });
    if (shared_with_unselected) continue;
    if (auto gone = site.registry.remove(key); !gone) return std::unexpected(gone.error());
    removed.push_back(key);
  }

  const auto& folder = manifest_folder ? *manifest_folder : site.default_manifest_folder;
  for (auto family : {BrowserFamily::Chromium, BrowserFamily::Firefox}) {
    // Browsers outside the family pass automatically, so this holds when no member of the family
    // is left unselected. One unselected member keeps the manifest, as its key may still name it.
    bool whole_family = std::ranges::all_of(kDefaultOrder, [&](Browser b) {
      return browser_info(b).family != family || contains(selected, b);
    });
    if (!whole_family) continue;
    // The first member found stands for the family, whose browsers share one manifest name.
    auto member = std::ranges::find_if(kDefaultOrder, [&](Browser b) { return browser_info(b).family == family; });
    std::error_code ec;
    std::filesystem::remove(manifest_path(*member, folder), ec);  // missing or stuck: not an error
  }
  // The empty host matches no program, so points_to_this_host is false in each row, even where a
  // shared key was kept.
  return browser_statuses(selected, {}, site.env, site.registry);
}

}  // namespace nuvex::native_host::registration
