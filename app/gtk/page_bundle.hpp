#pragma once

#include <gio/gio.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace nuvex::app::gtk {

struct BytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using Bytes = std::unique_ptr<GBytes, BytesUnref>;

// Where the pages' files come from: the bundle compiled into the program, or (in test builds) a
// folder. Read from any thread.
class PageBundle {
 public:
  // The compiled-in bundle; fails when it holds no index.html.
  static std::expected<PageBundle, std::string> embedded();
  // A folder of pages; fails when it holds no index.html.
  static std::expected<PageBundle, std::string> folder(const std::filesystem::path& dir);

  // The bytes of a bundle path (as `page_path` gives it); none when there is no such file.
  std::optional<Bytes> read(std::string_view path) const;

 private:
  PageBundle() = default;
  GResource* resource_ = nullptr;  // owned by the program image; never freed
  std::filesystem::path folder_;
};

}  // namespace nuvex::app::gtk
