/*
 * Opens and reveals real files through the desktop opener and checks what the other side received.
 * TestDesktop makes a shell script the default handler, which leaves its argument in a marker
 * file; StubFileManager answers on the session bus and keeps the URIs it is sent. The desktop has
 * to be made before the opener is used, since it works through environment variables. With the
 * stub present a reveal ends as a bus call, and without it as a launch of the handler on the
 * parent folder.
 */
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/gtk/gio_opener.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"

// The desktop opener against a test handler and a stub file manager on the test's own session bus.
namespace nuvex::app::gtk {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::eventually;
using nuvex::testing::fixtures::TempDir;

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Makes the parent folders first, so callers can name a file in a folder that does not exist yet.
void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A handler for plain text and folders that records its argument in `marker`, made the default
// through the test's own XDG folders (set before GIO reads them in this process).
struct TestDesktop {
  TempDir dir;
  fs::path marker;

  static TestDesktop make() {
    auto dir = TempDir::create("opener");
    if (!dir) throw std::runtime_error(dir.error());
    fs::path root = dir->path();
    fs::path marker = root / "marker";
    fs::path handler = root / "handler.sh";
    // The script writes to a .tmp file and then renames it. The marker therefore appears with its
    // full text, and a reader that polls for its existence cannot catch it half written.
    write(handler, "#!/bin/sh\nprintf '%s' \"$1\" > '" + marker.string() + ".tmp' && mv '" + marker.string() +
                       ".tmp' '" + marker.string() + "'\n");
    ::chmod(handler.c_str(), 0755);
    write(root / "share/applications/vandu-test-handler.desktop",
          "[Desktop Entry]\nType=Application\nName=Test handler\nExec=" + handler.string() +
              " %f\nMimeType=text/plain;inode/directory;\n");
    write(root / "config/mimeapps.list",
          "[Default Applications]\ntext/plain=vandu-test-handler.desktop\n"
          "inode/directory=vandu-test-handler.desktop\n");
    ::setenv("XDG_DATA_HOME", (root / "share").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", ((root / "share").string() + ":/usr/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root / "config").c_str(), 1);
    // `marker` was copied out of the folder's path earlier, so moving the folder object here does
    // not disturb it.
    return TestDesktop{std::move(*dir), marker};
  }

  // Waits for the marker, because the handler runs as a separate process. Removing it after the
  // read lets one desktop check several launches in turn: the next call waits for a new marker and
  // cannot read the old one.
  std::string launched_with() {
    if (!eventually([&] { return fs::exists(marker); })) return "(not launched)";
    std::string got = read_all(marker);
    fs::remove(marker);
    return got;
  }
};

// A stub `org.freedesktop.FileManager1` on its own connection and thread, recording ShowItems.
class StubFileManager {
 public:
  // Waits until run() has registered the object and asked for the bus name, so that a reveal made
  // right after construction finds the file manager.
  StubFileManager() {
    ready_ = false;
    thread_ = std::thread([this] { run(); });
    eventually([this] {
      std::lock_guard lock(mutex_);
      return ready_;
    });
  }
  // Quitting the loop lets run() go on to its cleanup; the join keeps the members alive until that
  // thread has finished with them.
  ~StubFileManager() {
    g_main_loop_quit(loop_);
    thread_.join();
  }
  // Returns a copy taken under the lock, since the bus thread may append at the same time.
  std::vector<std::string> uris() {
    std::lock_guard lock(mutex_);
    return uris_;
  }

 private:
  void run() {
    GMainContext* context = g_main_context_new();
    // GDBus delivers an object's method calls in the context that was the thread default at
    // registration. Pushing this one first makes ShowItems run on this thread's loop, so it is
    // answered even while the test thread is blocked in the opener.
    g_main_context_push_thread_default(context);
    loop_ = g_main_loop_new(context, false);
    GError* error = nullptr;
    char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    // A connection of its own, not the process-wide shared one, so the stub is a separate peer on
    // the bus and can close its connection at the end.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    static const char* xml =
        "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
        "<arg type='as' direction='in'/><arg type='s' direction='in'/></method></interface></node>";
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
           GDBusMethodInvocation* invocation, gpointer self) {
          auto* stub = static_cast<StubFileManager*>(self);
          GVariantIter* iter = nullptr;
          const gchar* startup = nullptr;
          // "as" yields a new iterator that must be freed below, while "&s" only borrows the text
          // from `params`. That is why each URI is copied into a std::string.
          g_variant_get(params, "(as&s)", &iter, &startup);
          const gchar* uri = nullptr;
          while (g_variant_iter_next(iter, "&s", &uri)) {
            std::lock_guard lock(stub->mutex_);
            stub->uris_.emplace_back(uri);
          }
          g_variant_iter_free(iter);
          // The reply goes out after the URIs are stored, so a caller that has waited for it finds
          // them all in uris().
          g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        nullptr, nullptr, {nullptr}};
    // Registered before the name is requested: once the name is owned, a call may come at once and
    // must find the object.
    g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable, this,
                                      nullptr, nullptr);
    GVariant* owned = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (owned) g_variant_unref(owned);
    {
      std::lock_guard lock(mutex_);
      ready_ = true;
    }
    g_main_loop_run(loop_);
    g_dbus_node_info_unref(node);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  std::mutex mutex_;  // "stub file manager lock"
  bool ready_ = false;
  std::vector<std::string> uris_;
  // Set by run() before it raises `ready_` under the lock, so the thread that has seen `ready_`
  // may use it in the destructor.
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
};

// Gives the escaped form the stub should receive, for example a name ending in "-shown%20file.txt"
// for "-shown file.txt". A path that is not absolute has no URI and gives an empty text.
std::string uri_of(const fs::path& p) {
  char* uri = g_filename_to_uri(p.c_str(), nullptr, nullptr);
  std::string text = uri ? uri : "";
  g_free(uri);
  return text;
}

TEST(GioOpener, OpenLaunchesTheDefaultHandlerWithTheFileEvenForAWkwardName) {
  TestDesktop desktop = TestDesktop::make();
  GioOpener opener;
  // The names hold what a shell or an option parser would misread: spaces, a leading dash, a
  // quote, a semicolon and a `$(x)`. Each must reach the handler as one unchanged argument.
  for (const char* name : {"plain.txt", "with space.txt", "-leading dash.txt", "quote' ; $(x).txt"}) {
    fs::path file = desktop.dir.path() / "files" / name;
    write(file, "hello\n");
    auto opened = opener.open_path(file);
    ASSERT_TRUE(opened.has_value()) << name << ": " << opened.error();
    EXPECT_EQ(desktop.launched_with(), file.string()) << name;
  }
}

TEST(GioOpener, RevealAsksTheFileManagerForTheFilesUri) {
  TestDesktop desktop = TestDesktop::make();
  StubFileManager manager;
  fs::path file = desktop.dir.path() / "files" / "-shown file.txt";
  write(file, "hello\n");
  GioOpener opener;
  auto revealed = opener.reveal_path(file);
  ASSERT_TRUE(revealed.has_value()) << revealed.error();
  EXPECT_EQ(manager.uris(), std::vector<std::string>{uri_of(file)});
}

// No stub owns the file manager's name here, so the reveal has to fall back. The folder reaches
// the test handler because mimeapps.list names it for inode/directory as well.
TEST(GioOpener, WithoutAFileManagerRevealOpensTheParentFolder) {
  TestDesktop desktop = TestDesktop::make();
  fs::path file = desktop.dir.path() / "files" / "shown.txt";
  write(file, "hello\n");
  GioOpener opener;
  auto revealed = opener.reveal_path(file);
  ASSERT_TRUE(revealed.has_value()) << revealed.error();
  EXPECT_EQ(desktop.launched_with(), file.parent_path().string());
}

}  // namespace
}  // namespace nuvex::app::gtk
