// A window's page in WebKit's web process: every window's page runs in one process of the
// context, and a page whose process ends is loaded again.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/gtk_host.hpp"
#include "app/gtk/page_bundle.hpp"
#include "app/gtk/web_context.hpp"
#include "app/gtk/web_window.hpp"
#include "app/host/recording_opener.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "support/main_loop.hpp"
#include "support/page_script.hpp"
#include "testing/fixtures/proc_table.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::gtk {
namespace {

using testing::evaluate;
using testing::spin_until;

// The windows' web processes: a context on the tests' page and its windows' log.
class WebProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    auto bundle = PageBundle::folder(VANDU_SOURCE_DIR "/app/tests/page");
    ASSERT_TRUE(bundle.has_value()) << bundle.error();
    context_.emplace(data_.path(), std::move(*bundle));
  }

  // Shown, as the program's windows are once their pages are up. Under load, WebKit's network
  // process now and then ended the new web process of two hidden windows: the process's first
  // cookie question came before the UI process had allowed the pages' site for it, and was taken
  // for a forged one (WebKit's log: "Received an invalid message
  // 'NetworkConnectionToWebProcess_CookiesEnabled' ... requesting for it to be terminated"; about
  // one run in a hundred beside a load). No signal tells the view, and WebKit loads such a page
  // again only once it is visible, so hidden pages stayed without a process. With the windows
  // shown it was not seen in 1,760 runs under the same load.
  std::shared_ptr<WebWindow> open(const WindowShape& shape) {
    auto window = WebWindow::create(host_, *context_, shape, opener_, {});
    window->show_without_focus();
    return window;
  }

  static std::vector<pid_t> web_processes() {
    return nuvex::testing::fixtures::live_descendants_named(getpid(), "WebKitWebProces");
  }

  // Each load event and process end of the window's page, in order, for a failure's message.
  void follow(const std::shared_ptr<WebWindow>& window, const std::string& name) {
    names_.push_back(std::make_unique<Followed>(Followed{this, name}));
    g_signal_connect(window->view(), "load-changed", G_CALLBACK(&WebProcesses::on_load_changed), names_.back().get());
    g_signal_connect(window->view(), "web-process-terminated", G_CALLBACK(&WebProcesses::on_terminated), names_.back().get());
  }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    static constexpr const char* kEvents[] = {"started", "redirected", "committed", "finished"};
    auto* followed = static_cast<Followed*>(data);
    followed->fixture->events_.push_back(followed->name + " " + kEvents[event]);
  }

  static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* followed = static_cast<Followed*>(data);
    followed->fixture->events_.push_back(followed->name + " process ended, reason " + std::to_string(reason));
  }

  // What the pages went through and what the program logged.
  std::string what_happened() {
    std::string text = "\nweb processes:";
    for (pid_t pid : web_processes()) text += " " + std::to_string(pid);
    text += "\npages:";
    for (const auto& event : events_) text += "\n  " + event;
    text += "\nlog:";
    for (const auto& line : log_.sink().lines()) text += "\n  " + line;
    return text;
  }

  struct Followed {
    WebProcesses* fixture;
    std::string name;
  };
  // First, so that they outlive the views whose signals reach them.
  std::vector<std::unique_ptr<Followed>> names_;
  std::vector<std::string> events_;
  bool gtk_ = (gtk_init(nullptr, nullptr), true);  // before the host
  log::CapturedLog log_;
  GtkHost host_{"org.vandu.VanduTest"};
  nuvex::testing::fixtures::TempDir data_ = nuvex::testing::fixtures::TempDir::create("web-processes").value();
  std::optional<WebContext> context_;
  host::RecordingOpener opener_;
};

std::size_t web_process_reloads(log::CapturedLog& log) {
  std::size_t n = 0;
  for (const auto& line : log.sink().lines()) n += line.find("a window's page ended; it is loaded again") != std::string::npos;
  return n;
}

bool page_loaded(const std::shared_ptr<WebWindow>& window) { return !webkit_web_view_is_loading(window->view()); }

// A window whose start script names it in the page: each page runs its own window's scripts.
WindowShape shape_labelled(WindowShape shape, const std::string& label) {
  shape.label = label;
  shape.title = label;
  shape.start_script = "window.__window = '" + label + "';";
  return shape;
}

WindowShape other_window_shape(const std::string& label) { return shape_labelled(main_window_shape(), label); }

TEST_F(WebProcesses, AWindowWhosePageCrashesLoadsItAgainAndSaysWhy) {
  auto window = open(main_window_shape());
  follow(window, "window");
  ASSERT_TRUE(spin_until([&] { return page_loaded(window); })) << what_happened();
  ASSERT_EQ(evaluate(window->view(), "window.__before = 'here'; window.__before"), "here") << what_happened();

  std::vector<pid_t> pages;
  ASSERT_TRUE(spin_until([&] {
    pages = web_processes();
    return pages.size() == 1;
  })) << pages.size() << " web processes";
  ASSERT_EQ(::kill(pages[0], SIGKILL), 0);

  // The page comes back in a new web process, without what the old one held.
  ASSERT_TRUE(spin_until([&] { return log_.contains("a window's page ended; it is loaded again"); }));
  EXPECT_TRUE(log_.contains("reason=\"it crashed\"")) << log_.sink().lines().back();
  ASSERT_TRUE(spin_until([&] {
    return page_loaded(window) && evaluate(window->view(), "typeof window.__before") == "undefined";
  }));
  EXPECT_EQ(evaluate(window->view(), "document.readyState"), "complete");
  auto now = web_processes();
  ASSERT_EQ(now.size(), 1U);
  EXPECT_NE(now[0], pages[0]);
}

// The windows' pages run in one web process, each with a page of its own (its own globals); a
// window made after the first has gone shares the process of the one still open; a crash of the
// process brings every page back.
TEST_F(WebProcesses, WindowsShareOneWebProcessEachWithItsOwnPage) {
  auto first = open(shape_labelled(main_window_shape(), "main"));
  follow(first, "first");
  auto second = open(other_window_shape("details"));
  follow(second, "second");
  ASSERT_TRUE(spin_until([&] { return page_loaded(first) && page_loaded(second); })) << what_happened();
  // Each page answers with its own window's label before it is asked more.
  ASSERT_TRUE(testing::wait_for(first->view(), "window.__window === 'main'")) << what_happened();
  ASSERT_TRUE(testing::wait_for(second->view(), "window.__window === 'details'")) << what_happened();
  ASSERT_EQ(evaluate(first->view(), "window.__mine = 'first'; window.__mine"), "first") << what_happened();
  EXPECT_EQ(evaluate(second->view(), "typeof window.__mine"), "undefined") << what_happened();
  EXPECT_EQ(evaluate(first->view(), "window.__window"), "main");
  EXPECT_EQ(evaluate(second->view(), "window.__window"), "details");

  std::vector<pid_t> pages;
  ASSERT_TRUE(spin_until([&] { return !(pages = web_processes()).empty(); }));
  EXPECT_EQ(pages.size(), 1U) << pages.size() << " web processes for two windows" << what_happened();
  EXPECT_EQ(web_process_reloads(log_), 0U) << "a page was loaded again before the test ended its process" << what_happened();

  first->destroy();
  ASSERT_TRUE(spin_until([&] { return first->view() == nullptr; }));
  auto third = open(other_window_shape("tools"));
  ASSERT_TRUE(spin_until([&] { return page_loaded(third); }));
  EXPECT_EQ(evaluate(third->view(), "document.readyState"), "complete");
  EXPECT_EQ(evaluate(third->view(), "window.__window"), "tools");
  EXPECT_EQ(web_processes(), pages) << "the third window's page is not in the second's process";

  ASSERT_EQ(::kill(pages[0], SIGKILL), 0);
  ASSERT_TRUE(spin_until([&] { return web_process_reloads(log_) >= 2; })) << web_process_reloads(log_) << " windows loaded again";
  ASSERT_TRUE(spin_until([&] {
    return page_loaded(second) && page_loaded(third) &&
           evaluate(second->view(), "document.readyState") == "complete" &&
           evaluate(third->view(), "document.readyState") == "complete";
  }));
}

}  // namespace
}  // namespace nuvex::app::gtk
