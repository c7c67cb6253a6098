#pragma once

#include "app/host/app_host.hpp"
#include "app/host/dialogs.hpp"

// The dialogs on GTK: GtkFileChooserNative for opening and saving (the desktop's own portal
// where there is one), GtkMessageDialog for messages and questions, each modal to the asking
// window. Asked from a worker: the dialog runs on the main thread and the worker waits.
namespace nuvex::app::gtk {

class GtkDialogs final : public host::Dialogs {
 public:
  // `host` (the windows by label and the main thread) outlives the dialogs.
  explicit GtkDialogs(host::AppHost& host) : host_(host) {}

  std::optional<std::vector<std::string>> open(const std::string& window, const host::OpenDialog& dialog) override;
  std::optional<std::string> save(const std::string& window, const host::SaveDialog& dialog) override;
  void message(const std::string& window, const host::MessageDialog& dialog) override;
  bool ask(const std::string& window, const host::MessageDialog& dialog) override;

 private:
  host::AppHost& host_;
};

}  // namespace nuvex::app::gtk
