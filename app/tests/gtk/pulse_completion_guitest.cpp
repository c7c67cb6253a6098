#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "app/gtk/desktop_notifier.hpp"
#include "app/gtk/gtk_host.hpp"
#include "app/gtk/page_bundle.hpp"
#include "app/gtk/web_context.hpp"
#include "app/gtk/web_window.hpp"
#include "app/host/page_events.hpp"
#include "app/host/queued_dialogs.hpp"
#include "app/host/recording_opener.hpp"
#include "app/shell/core_event_forwarder.hpp"
#include "app/shell/core_event_reactions.hpp"
#include "app/shell/managed_state.hpp"
#include "app/shell/shell_app.hpp"
#include "app/shell/shell_core.hpp"
#include "app/shell/window_manager.hpp"
#include "app/shell/window_manager_reactions.hpp"
#include "app/tests/commands/support/core_app.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "support/built_pages.hpp"
#include "support/main_loop.hpp"
#include "support/notification_stub.hpp"
#include "testing/http_server/scripted_server.hpp"

// The whole shell of a fresh profile (default settings) on a real Core: the core events' reactions
// over the window manager on GTK windows of the built pages, and the desktop notifier talking to
// the stand-in notification server on the test's bus, whose Notify calls are counted.
namespace nuvex::app::gtk {
namespace {

using testing::NotificationStub;
using testing::spin_until;
namespace http = nuvex::testing::http_server;
namespace capture = core::manager::capture;

// The reactions' window operations as the program has them, noting whether the pulse window was
// showing when a completion asked.
class WatchedWindows final : public shell::ReactionWindows {
 public:
  explicit WatchedWindows(shell::WindowManager& manager) : real_(manager) {}
  std::expected<void, std::string> open_kind_window(std::string_view kind, std::optional<std::string_view> id) override {
    return real_.open_kind_window(kind, id);
  }
  void ensure_pulse() override { real_.ensure_pulse(); }
  void show_main_window() override { real_.show_main_window(); }
  std::size_t count_kind_windows(std::string_view kind) override { return real_.count_kind_windows(kind); }
  bool window_showing(std::string_view label) override {
    const bool showing = real_.window_showing(label);
    if (label == "pulse") pulse_seen_showing = showing;
    return showing;
  }
  void close_progress_window(std::string_view item_id) override { real_.close_progress_window(item_id); }
  bool is_main_window_visible() override { return real_.is_main_window_visible(); }
  std::optional<bool> is_main_window_minimized() override { return real_.is_main_window_minimized(); }
  bool any_window_focused() override { return real_.any_window_focused(); }

  std::atomic<std::optional<bool>> pulse_seen_showing{std::nullopt};

 private:
  shell::WindowManagerReactions real_;
};

class FreshProfileShell : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::filesystem::path(testing::kBuiltPages) / "index.html")) {
      GTEST_SKIP() << "needs the built pages in app/ui/dist (scripts/setup builds them)";
    }
    ASSERT_EQ(stub_.next_line(), "ready");
    gtk_init(nullptr, nullptr);
    auto bundle = PageBundle::folder(testing::kBuiltPages);
    ASSERT_TRUE(bundle.has_value()) << bundle.error();
    context_ = std::make_unique<WebContext>(core_.data(), std::move(*bundle));
    managed_.register_core(core_.core);
    host_.set_window_factory([this](const host::WindowBuild& build) {
      return std::expected<std::shared_ptr<WebWindow>, std::string>(WebWindow::create(
          host_, *context_, window_shape(build), opener_, [](const std::string&) { return false; },
          PageBridge{app_, &events_}));
    });
    shell_core_ = shell::shell_core(core_.core);
    shell::ReactionServices services;
    services.core = shell_core_.get();
    services.windows = &windows_;
    services.notifier = &notifier_;
    forwarder_ = std::make_unique<shell::CoreEventForwarder>(events_, core_.core,
                                                             shell::core_event_reactions(services));
  }

  void TearDown() override {
    if (!context_) return;
    forwarder_.reset();
    core_.core->shutdown();
    for (const auto& label : host_.window_labels()) {
      if (auto window = web(label)) window->destroy();
    }
    EXPECT_TRUE(spin_until([&] { return host_.window_labels().empty(); }));
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  std::shared_ptr<WebWindow> web(std::string_view label) {
    return std::dynamic_pointer_cast<WebWindow>(host_.window(label));
  }
  bool showing(std::string_view label) {
    auto window = web(label);
    return window && window->gtk_window() && gtk_widget_get_mapped(GTK_WIDGET(window->gtk_window()));
  }

  // One download of `path` from the server, started at once; its id.
  std::string start_download(const http::ScriptedServer& server, const std::string& path) {
    capture::NewDownload download;
    download.url = server.url(path);
    download.file_name = std::filesystem::path(path).filename().string();
    download.save_dir = core_.dir.path() / "downloads";
    auto added = core_.core->add_items({download}, capture::StartMode{capture::start_mode::Now{}});
    EXPECT_TRUE(added.has_value()) << (added ? "" : added.error());
    return added && !added->empty() ? added->front().id : std::string();
  }

  // Whether the stand-in server got "Download complete" for the file (a bounded wait); the lines
  // before it are skipped.
  bool completion_notified(const std::string& file) {
    while (auto line = stub_.next_line()) {
      if (*line == "notify\tDownload complete\t" + file) return true;
    }
    return false;
  }

  NotificationStub stub_{false};
  // The host is made first and so goes last: the windows and the page events use it while they
  // last. A command still answering a page after it has gone settles through the main loop.
  GtkHost host_{"org.vandu.VanduTest"};
  host::PageEvents events_{host_};
  commands::testing::CoreApp core_ = commands::testing::CoreApp::make();
  host::RecordingOpener opener_;
  host::QueuedDialogs dialogs_;
  shell::ManagedState managed_;
  std::unique_ptr<WebContext> context_;
  shell::WindowManager manager_{shell::WindowManagerOptions{.host = &host_, .main = &host_, .pages = &events_}};
  std::shared_ptr<shell::ShellApp> app_ =
      std::make_shared<shell::ShellApp>(shell::ShellServices{&managed_, &opener_, &manager_, &dialogs_, [] {}});
  WatchedWindows windows_{manager_};
  DesktopNotifier notifier_;
  std::unique_ptr<shell::ShellCore> shell_core_;
  std::unique_ptr<shell::CoreEventForwarder> forwarder_;
};

// A running download opens the pulse window, whose page sizes and shows it although its view,
// hidden until then, has drawn no frame; the window, showing, then takes the completion's place
// and the completion is notified once. Every request stalls until the test lets the download end:
// a download that finished while the page was still loading would give it no card to show.
TEST_F(FreshProfileShell, ThePulseWindowShowsItselfWhileADownloadRunsAndTakesTheCompletionsPlace) {
  auto server = http::ScriptedServer::serving("/running.bin", http::Content::of(std::string(64 * 1024, 'r')));
  server->script("/running.bin", {}, http::Reply().stall_after(1024));
  start_download(*server, "/running.bin");
  ASSERT_TRUE(server->wait_for_stalls(1));
  ASSERT_TRUE(spin_until([&] { return host_.window("pulse") != nullptr; })) << "the shell opened the pulse window";
  EXPECT_TRUE(spin_until([&] { return showing("pulse"); })) << "the pulse page showed its window";

  server->script("/running.bin", {}, http::Reply());
  server->release_stalls();  // the download resumes from where it was cut and completes
  ASSERT_TRUE(completion_notified("running.bin"));
  EXPECT_EQ(windows_.pulse_seen_showing.load(), std::optional<bool>(true));
  EXPECT_EQ(manager_.count_kind_windows("complete"), 0u) << "the pulse card shows the completion";
}

// A download that completes while the pulse window, just opened, is not showing yet (its page is
// still loading): the completion window opens and shows, and one "Download complete" notification
// goes out. Should the pulse window have been showing by then, its card takes the window's place.
TEST_F(FreshProfileShell, AFinishedDownloadOpensItsCompletionWindowAndNotifiesOnce) {
  auto server = http::ScriptedServer::serving("/report.pdf", http::Content::of(std::string(4096, 'p')));
  const std::string id = start_download(*server, "/report.pdf");
  ASSERT_TRUE(completion_notified("report.pdf"));
  ASSERT_TRUE(windows_.pulse_seen_showing.load().has_value()) << "the completion was reacted to";
  if (*windows_.pulse_seen_showing.load()) {
    EXPECT_EQ(manager_.count_kind_windows("complete"), 0u) << "the showing pulse window took the completion";
  } else {
    EXPECT_TRUE(spin_until([&] { return showing("complete-" + id); })) << "the completion window shows";
  }
  for (const std::string& line : stub_.lines_so_far()) {
    EXPECT_EQ(line.find("notify\tDownload complete"), std::string::npos) << "a second notification: " << line;
  }
}

}  // namespace
}  // namespace nuvex::app::gtk
