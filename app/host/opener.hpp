#pragma once

#include <expected>
#include <filesystem>
#include <string>

// Hands web addresses to the user's own browser, and files and folders to the desktop: opened
// with their default handler, or shown selected in the file manager.
namespace nuvex::app::host {

class Opener {
 public:
  virtual ~Opener() = default;
  virtual void open_url(const std::string& url) = 0;
  // Opens the path with its default handler (a folder in the file manager); the failure's text.
  virtual std::expected<void, std::string> open_path(const std::filesystem::path& path) = 0;
  // Shows the path selected in a file-manager window on its folder; the failure's text.
  virtual std::expected<void, std::string> reveal_path(const std::filesystem::path& path) = 0;
};

}  // namespace nuvex::app::host
