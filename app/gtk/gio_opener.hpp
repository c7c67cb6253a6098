#pragma once

#include "app/host/opener.hpp"

namespace nuvex::app::gtk {

// The desktop's forms of opening: web addresses and files with their default handler (a failure
// to open an address is logged), files shown selected through the file manager's D-Bus service.
// A path only ever reaches GIO as a `file://` URI made from its own bytes, and the file manager as
// such a URI in a D-Bus message: never a shell or a command line, so no name can change what runs.
class GioOpener final : public host::Opener {
 public:
  void open_url(const std::string& url) override;
  std::expected<void, std::string> open_path(const std::filesystem::path& path) override;
  // `org.freedesktop.FileManager1.ShowItems` on the session bus; when no file manager owns (or
  // can be started under) that name, or there is no session bus, the parent folder is opened.
  std::expected<void, std::string> reveal_path(const std::filesystem::path& path) override;
};

}  // namespace nuvex::app::gtk
