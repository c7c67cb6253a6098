/*
 * Moves desktop requests onto the GTK main thread. Clipboard writes report whether the loop ran
 * them, reads wait for a reply, and drags are only posted.
 */
#include "app/gtk/gtk_desktop.hpp"

#include <memory>

#include "app/gtk/clipboard.hpp"
#include "app/gtk/file_drag.hpp"
#include "app/gtk/web_window.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/oneshot.hpp"

namespace nuvex::app::gtk {

namespace {
constexpr const char* kLoopGone = "the event loop has ended";
}

std::expected<void, std::string> GtkDesktop::write_clipboard(const std::string& text) {
  if (!host::call_on_main(host_, [text] { write_clipboard_text(text); })) return std::unexpected(kLoopGone);
  return {};
}

std::string GtkDesktop::read_clipboard() {
  auto [sender, rx] = concurrency::make_oneshot<std::string>();
  // Shared by the posted step and the clipboard callback, so a reply that comes after the time
  // limit still finds a live sender.
  auto tx = std::make_shared<concurrency::OneshotSender<std::string>>(std::move(sender));
  host_.run_on_main([tx] { request_clipboard_text([tx](std::string text) { (void)tx->send(std::move(text)); }); });
  const concurrency::Clock& clock = concurrency::steady_clock();
  // A timeout gives the same "" as an empty clipboard.
  auto got = rx.recv_until(clock, clock.now() + kReadLimit);
  return got ? std::move(*got) : std::string();
}

std::expected<void, std::string> GtkDesktop::start_drag_out(const std::string& window, const std::filesystem::path& file) {
  auto found = host_.window(window);
  auto web = std::dynamic_pointer_cast<WebWindow>(found);
  if (!web) return std::unexpected("no window " + window + " to drag from");
  // The button is looked at when the loop runs the step, not now.
  host_.run_on_main([web, file] {
    // The view is looked up again here because it may have gone since the step was posted. Success
    // therefore means only that the drag was posted.
    if (WebKitWebView* view = web->view()) drag_out_file(view, file);
  });
  return {};
}

void GtkDesktop::quit() {
  (void)host::call_on_main(host_, [] { store_clipboard(); });
  // Runs even if the clipboard step could not.
  if (quit_) quit_();
}

}  // namespace nuvex::app::gtk
