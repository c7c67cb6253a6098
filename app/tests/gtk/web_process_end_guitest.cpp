/*
 * Kills the web process behind a window's page and checks that the window loads the page again in
 * a new process and logs why. A global set in the page beforehand and the old process id are the
 * two marks that tell the new page from the old. The waits go through spin_until, since loads,
 * process ends and log lines arrive while the main loop turns.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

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

TEST(WebProcessEnd, AWindowWhosePageCrashesLoadsItAgainAndSaysWhy) {
  gtk_init(nullptr, nullptr);
  log::CapturedLog log;
  GtkHost host{"org.vandu.VanduTest"};
  auto data = nuvex::testing::fixtures::TempDir::create("web-process-end").value();
  auto bundle = PageBundle::folder(VANDU_SOURCE_DIR "/app/tests/page");
  ASSERT_TRUE(bundle.has_value()) << bundle.error();
  WebContext context(data.path(), std::move(*bundle));
  host::RecordingOpener opener;
  auto window = WebWindow::create(host, context, main_window_shape(), opener, {});
  ASSERT_TRUE(spin_until([&] { return !webkit_web_view_is_loading(window->view()); }));
  ASSERT_EQ(evaluate(window->view(), "window.__before = 'here'; window.__before"), "here");

  std::vector<pid_t> pages;
  ASSERT_TRUE(spin_until([&] {
    // Linux keeps 15 characters of a process's name, so the last letter of WebKitWebProcess is
    // missing here.
    pages = nuvex::testing::fixtures::live_descendants_named(getpid(), "WebKitWebProces");
    return pages.size() == 1;
  })) << pages.size() << " web processes";
  ASSERT_EQ(::kill(pages[0], SIGKILL), 0);

  // The page comes back in a new web process, without what the old one held.
  ASSERT_TRUE(spin_until([&] { return log.contains("a window's page ended; it is loaded again"); }));
  EXPECT_TRUE(log.contains("reason=\"it crashed\"")) << log.sink().lines().back();
  // A view that is not loading could still be showing the old state; the missing global proves
  // that the page is a fresh one.
  ASSERT_TRUE(spin_until([&] {
    return !webkit_web_view_is_loading(window->view()) && evaluate(window->view(), "typeof window.__before") == "undefined";
  }));
  EXPECT_EQ(evaluate(window->view(), "document.readyState"), "complete");
  auto now = nuvex::testing::fixtures::live_descendants_named(getpid(), "WebKitWebProces");
  ASSERT_EQ(now.size(), 1U);
  EXPECT_NE(now[0], pages[0]);
}

}  // namespace
}  // namespace nuvex::app::gtk
