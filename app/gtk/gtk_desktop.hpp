#pragma once

#include <chrono>
#include <functional>

#include "app/commands/system/desktop.hpp"
#include "app/gtk/gtk_host.hpp"

namespace nuvex::app::gtk {

// The desktop services of the system commands on GTK: the clipboard and file drags on the main
// thread of `host`, quitting through the function given (the shell's one exit).
class GtkDesktop final : public commands::system::Desktop {
 public:
  GtkDesktop(GtkHost& host, std::function<void()> quit) : host_(host), quit_(std::move(quit)) {}

  std::expected<void, std::string> write_clipboard(const std::string& text) override;
  std::string read_clipboard() override;
  std::expected<void, std::string> start_drag_out(const std::string& window, const std::filesystem::path& file) override;
  void quit() override;

  // How long a read waits for the clipboard's owner before it answers "".
  static constexpr std::chrono::seconds kReadLimit{10};

 private:
  GtkHost& host_;
  std::function<void()> quit_;
};

}  // namespace nuvex::app::gtk
