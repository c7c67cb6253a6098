/*
 * Passes links and files to the desktop's default handlers and asks the file manager over D-Bus to
 * show a file selected. Both path methods build a file URI first and return any failure as text,
 * while open_url only logs it. reveal_path falls back to open_path on the parent folder when there
 * is no session bus or nobody answers to the file manager's name.
 */
#include "app/gtk/gio_opener.hpp"

#include <gio/gio.h>

#include <memory>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/redact.hpp"

namespace nuvex::app::gtk {

namespace {

// unique_ptr skips its deleter for null, so a call that set no error needs no check.
struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

std::string message_of(GError* error) { return error ? error->message : "unknown error"; }

// The path's `file://` URI, from its bytes as they are (Linux names are bytes).
std::expected<std::string, std::string> file_uri(const std::filesystem::path& path) {
  GError* raw = nullptr;
  char* uri = g_filename_to_uri(path.c_str(), nullptr, &raw);
  ErrorPtr error(raw);
  if (!uri) return std::unexpected(message_of(error.get()));
  std::string text(uri);
  g_free(uri);
  return text;
}

// Whether the D-Bus error says nothing owns or can start the name.
bool no_owner(const GError* error) {
  // Errors raised on this side, such as a timeout, carry no remote name and do not count as a
  // missing file manager.
  if (!g_dbus_error_is_remote_error(error)) return false;
  char* name = g_dbus_error_get_remote_error(error);
  std::string remote = name ? name : "";
  g_free(name);
  return remote == "org.freedesktop.DBus.Error.ServiceUnknown" || remote == "org.freedesktop.DBus.Error.NameHasNoOwner";
}

}  // namespace

void GioOpener::open_url(const std::string& url) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    log::warn("VANDU::windows", "cannot open link", {{"url", log::redact_url(url)}, {"error", error ? error->message : "unknown"}});
    if (error) g_error_free(error);
  }
}

std::expected<void, std::string> GioOpener::open_path(const std::filesystem::path& path) {
  auto uri = file_uri(path);
  if (!uri) return std::unexpected(std::move(uri.error()));
  GError* raw = nullptr;
  bool launched = g_app_info_launch_default_for_uri(uri->c_str(), nullptr, &raw);
  ErrorPtr error(raw);
  if (!launched) return std::unexpected(message_of(error.get()));
  return {};
}

std::expected<void, std::string> GioOpener::reveal_path(const std::filesystem::path& path) {
  auto uri = file_uri(path);
  if (!uri) return std::unexpected(std::move(uri.error()));
  GError* raw = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw);
  ErrorPtr bus_error(raw);
  if (!bus) return open_path(path.parent_path());
  // The "^as" format reads the array up to its closing null.
  const char* uris[] = {uri->c_str(), nullptr};
  // GLib expects an empty error slot at each call.
  raw = nullptr;
  // Blocks the calling thread until the reply or the default timeout, chosen by -1.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw);
  ErrorPtr error(raw);
  g_object_unref(bus);
  if (reply) {
    g_variant_unref(reply);
    return {};
  }
  // "/home/a/b.txt" then opens "/home/a" with nothing selected; other errors go back to the
  // caller.
  if (no_owner(error.get())) return open_path(path.parent_path());
  return std::unexpected(message_of(error.get()));
}

}  // namespace nuvex::app::gtk
