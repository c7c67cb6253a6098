#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/host/notifier.hpp"
#include "nuvex-base/concurrency/channel.hpp"

// Desktop notifications through libnotify, on a thread of their own: the notification server is
// reached over D-Bus, and a slow or absent server must never hold up the caller (the forwarder of
// the Core's events).
namespace nuvex::app::gtk {

class DesktopNotifier final : public host::Notifier {
 public:
  // How many notifications may wait for the server; more are dropped (with one warning).
  static constexpr std::size_t kQueue = 64;

  // `app_name`: the name libnotify announces ("Vandu").
  explicit DesktopNotifier(std::string app_name = "Vandu");
  // Stops the thread after the notification it is showing, if any.
  ~DesktopNotifier() override;
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  void notify(std::string title, std::string body) override;

 private:
  struct Note {
    std::string title;
    std::string body;
  };
  struct Shared {
    std::atomic<bool> dropping{false};
  };

  std::optional<concurrency::Sender<Note>> sender_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::jthread thread_;
};

// The body as the server shows it: escaped as markup (g_markup_escape_text) when the server reads
// bodies as markup ("body-markup"), else unchanged.
std::string notification_body(const std::string& body, bool server_reads_markup);

}  // namespace nuvex::app::gtk
