/*
 * Serves page files by relative path from one of two sources, a compiled-in GResource or a
 * directory on disk. A non-null resource_ selects the resource, otherwise read() uses folder_.
 * Both factories probe index.html through read() itself, so a returned bundle has already
 * delivered that file once.
 */
#include "app/gtk/page_bundle.hpp"

#include <gio/gio.h>
#include <sys/stat.h>

extern "C" GResource* vandu_pages_get_resource(void);

namespace nuvex::app::gtk {
namespace {
constexpr std::string_view kResourcePrefix = "/org/vandu/pages/";
}

std::expected<PageBundle, std::string> PageBundle::embedded() {
  PageBundle bundle;
  bundle.resource_ = vandu_pages_get_resource();
  if (!bundle.resource_) return std::unexpected("the page bundle is missing from the program");
  if (!bundle.read("index.html")) return std::unexpected("the page bundle holds no index.html");
  return bundle;
}

std::expected<PageBundle, std::string> PageBundle::folder(const std::filesystem::path& dir) {
  PageBundle bundle;
  bundle.folder_ = dir;
  if (!bundle.read("index.html")) return std::unexpected("the page folder " + dir.string() + " holds no index.html");
  return bundle;
}

std::optional<Bytes> PageBundle::read(std::string_view path) const {
  if (resource_) {
    std::string name = std::string(kResourcePrefix) + std::string(path);
    GBytes* data = g_resource_lookup_data(resource_, name.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!data) return std::nullopt;
    // The lookup returns a reference the caller owns; Bytes takes it over and drops it later.
    return Bytes(data);
  }
  std::filesystem::path file = folder_ / std::filesystem::path(std::string(path));
  struct stat info {};
  // Directories and other non-regular files count as absent, like a missing path.
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  gchar* contents = nullptr;
  gsize size = 0;
  if (!g_file_get_contents(file.c_str(), &contents, &size, nullptr)) return std::nullopt;
  // The GBytes takes over the buffer, so contents must not be freed here.
  return Bytes(g_bytes_new_take(contents, size));
}

}  // namespace nuvex::app::gtk
