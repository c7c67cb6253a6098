/*
 * Writes, requests and stores the text of the CLIPBOARD selection through GTK's asynchronous
 * calls.
 */
#include "app/gtk/clipboard.hpp"

#include <gtk/gtk.h>

#include <memory>

namespace nuvex::app::gtk {

namespace {

GtkClipboard* clipboard() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

// Takes back ownership of the callback that request_clipboard_text allocated, so it is freed once
// it has run. Null or invalid UTF-8 text becomes "".
void on_text(GtkClipboard*, const gchar* text, gpointer data) {
  std::unique_ptr<std::function<void(std::string)>> done(static_cast<std::function<void(std::string)>*>(data));
  (*done)(text && g_utf8_validate(text, -1, nullptr) ? std::string(text) : std::string());
}

}  // namespace

void write_clipboard_text(const std::string& text) {
  GtkClipboard* c = clipboard();
  // The length is passed explicitly, so the text is not cut at an embedded null.
  gtk_clipboard_set_text(c, text.data(), static_cast<gint>(text.size()));
  // After the text: the hint is reset whenever the owner changes.
  gtk_clipboard_set_can_store(c, nullptr, 0);
}

void request_clipboard_text(std::function<void(std::string)> done) {
  auto* held = new std::function<void(std::string)>(std::move(done));
  gtk_clipboard_request_text(clipboard(), &on_text, held);
}

void store_clipboard() { gtk_clipboard_store(clipboard()); }

}  // namespace nuvex::app::gtk
