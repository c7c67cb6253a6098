/*
 * Passes notifications from any caller through a bounded queue to one thread, which makes all the
 * libnotify calls. notify() only tries to queue, so it returns without waiting for the server. The
 * dropping flag is shared by both sides, and limits the warnings while the queue is full.
 */
#include "app/gtk/desktop_notifier.hpp"

#include <libnotify/notify.h>
#include <pthread.h>


#include "app/shell/log_target.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::gtk {

namespace {

using shell::kLogTarget;

// Asks the server once; none when it does not answer (asked again next time).
std::optional<bool> server_reads_markup() {
  GList* caps = notify_get_server_caps();
  if (!caps) return std::nullopt;
  bool markup = false;
  for (GList* cap = caps; cap; cap = cap->next) {
    if (g_strcmp0(static_cast<const char*>(cap->data), "body-markup") == 0) markup = true;
  }
  // The caller owns both the list and its strings.
  g_list_free_full(caps, g_free);
  return markup;
}

void show(const std::string& title, const std::string& body, std::optional<bool>& markup) {
  // An answer is kept for the thread's life; with none, the next notification asks again.
  if (!markup) markup = server_reads_markup();
  // While the server has not answered, the body is escaped as if it read markup, so a stray "<" in
  // it cannot break the markup.
  const std::string text = notification_body(body, markup.value_or(true));
  NotifyNotification* note = notify_notification_new(title.c_str(), text.c_str(), nullptr);
  GError* error = nullptr;
  if (!notify_notification_show(note, &error)) {
    log::warn(kLogTarget, "a notification could not be shown",
              {{"title", title}, {"error", error ? error->message : "unknown"}});
    g_clear_error(&error);
  }
  g_object_unref(note);
}

}  // namespace

std::string notification_body(const std::string& body, bool server_reads_markup) {
  if (!server_reads_markup) return body;
  // GLib returns a new string, copied into out and then freed with g_free.
  gchar* escaped = g_markup_escape_text(body.data(), static_cast<gssize>(body.size()));
  std::string out(escaped);
  g_free(escaped);
  return out;
}

DesktopNotifier::DesktopNotifier(std::string app_name) {
  auto [sender, receiver] = concurrency::make_bounded_channel<Note>(kQueue);
  sender_ = std::move(sender);
  thread_ = std::jthread([name = std::move(app_name), rx = std::move(receiver),
                          shared = shared_](std::stop_token stop) mutable {
    pthread_setname_np(pthread_self(), "vandu-notify");
    if (!notify_init(name.c_str())) log::warn(kLogTarget, "desktop notifications are not available");
    std::optional<bool> markup;  // what the server said, once it answered
    for (;;) {
      auto note = rx.recv(stop);
      if (!note) break;
      // Taking a note frees a place in the queue, so the next time it fills up is warned about
      // again.
      shared->dropping = false;
      // Without libnotify the notes are still taken and discarded, which keeps the queue from
      // filling.
      if (notify_is_initted()) show(note->title, note->body, markup);
    }
    if (notify_is_initted()) notify_uninit();
  });
}

DesktopNotifier::~DesktopNotifier() {
  // The stop request ends a recv that is waiting; without it the join could wait for ever.
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

void DesktopNotifier::notify(std::string title, std::string body) {
  auto sent = sender_->try_send(Note{std::move(title), std::move(body)});
  if (sent) return;
  // exchange returns the old value, so only the first drop in a row warns. With 64 notes waiting,
  // the 65th warns and the 66th is dropped silently.
  if (!shared_->dropping.exchange(true)) {
    log::warn(kLogTarget, "notifications are dropped: the notification server is not taking them");
  }
}

}  // namespace nuvex::app::gtk
