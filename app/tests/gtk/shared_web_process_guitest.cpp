/*
 * Opens several windows on one web context and checks, by listing the live web processes, that
 * their pages share one process while each keeps its own globals. The single test goes through
 * three stages that build on each other: two windows side by side, a third made after the first is
 * destroyed, then a kill of the shared process. The process list taken in the first stage is the
 * reference for the second and supplies the pid for the third, so the stages cannot change places.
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

// The name is cut to 15 characters because Linux keeps no more of a process name; the full one
// would not match.
std::vector<pid_t> shared_test_web_processes() { return nuvex::testing::fixtures::live_descendants_named(getpid(), "WebKitWebProces"); }

std::size_t shared_test_reloads(log::CapturedLog& log) {
  std::size_t n = 0;
  // Each matching line adds 1. The match is on the text of the log message, so rewording that
  // message breaks the count.
  for (const auto& line : log.sink().lines()) n += line.find("a window's page ended; it is loaded again") != std::string::npos;
  return n;
}

bool shared_test_loaded(const std::shared_ptr<WebWindow>& window) { return !webkit_web_view_is_loading(window->view()); }

// A window whose start script names it in the page: each page runs its own window's scripts.
WindowShape shape_named(WindowShape shape, const std::string& label) {
  shape.label = label;
  shape.title = label;
  // The label goes between single quotes as it is, so it must hold no quote or backslash.
  shape.start_script = "window.__window = '" + label + "';";
  return shape;
}

WindowShape second_shape(const std::string& label) { return shape_named(main_window_shape(), label); }

// The windows' pages run in one web process, each with a page of its own (its own globals); a
// window made after the first has gone shares the process of the one still open; a crash of the
// process brings every page back.
TEST(SharedWebProcess, WindowsShareOneWebProcessEachWithItsOwnPage) {
  gtk_init(nullptr, nullptr);
  log::CapturedLog log;
  GtkHost host{"org.vandu.VanduTest"};
  auto data = nuvex::testing::fixtures::TempDir::create("shared-web-process").value();
  auto bundle = PageBundle::folder(VANDU_SOURCE_DIR "/app/tests/page");
  ASSERT_TRUE(bundle.has_value()) << bundle.error();
  WebContext context(data.path(), std::move(*bundle));
  host::RecordingOpener opener;
  auto first = WebWindow::create(host, context, shape_named(main_window_shape(), "main"), opener, {});
  auto second = WebWindow::create(host, context, second_shape("details"), opener, {});
  ASSERT_TRUE(spin_until([&] { return shared_test_loaded(first) && shared_test_loaded(second); }));
  ASSERT_EQ(evaluate(first->view(), "window.__mine = 'first'; window.__mine"), "first");
  EXPECT_EQ(evaluate(second->view(), "typeof window.__mine"), "undefined");
  EXPECT_EQ(evaluate(first->view(), "window.__window"), "main");
  EXPECT_EQ(evaluate(second->view(), "window.__window"), "details");

  std::vector<pid_t> pages;
  // The assignment inside the condition keeps the list that ended the wait, for the checks below.
  ASSERT_TRUE(spin_until([&] { return !(pages = shared_test_web_processes()).empty(); }));
  EXPECT_EQ(pages.size(), 1U) << pages.size() << " web processes for two windows";

  first->destroy();
  ASSERT_TRUE(spin_until([&] { return first->view() == nullptr; }));
  auto third = WebWindow::create(host, context, second_shape("tools"), opener, {});
  ASSERT_TRUE(spin_until([&] { return shared_test_loaded(third); }));
  EXPECT_EQ(evaluate(third->view(), "document.readyState"), "complete");
  EXPECT_EQ(evaluate(third->view(), "window.__window"), "tools");
  // The whole lists are compared, so a second process fails this as much as a replaced one.
  EXPECT_EQ(shared_test_web_processes(), pages) << "the third window's page is not in the second's process";

  ASSERT_EQ(::kill(pages[0], SIGKILL), 0);
  // Two windows are open by now, hence two reloads. They are waited for first, since a view may
  // still count as loaded just after the kill.
  ASSERT_TRUE(spin_until([&] { return shared_test_reloads(log) >= 2; })) << shared_test_reloads(log) << " windows loaded again";
  ASSERT_TRUE(spin_until([&] {
    return shared_test_loaded(second) && shared_test_loaded(third) &&
           evaluate(second->view(), "document.readyState") == "complete" &&
           evaluate(third->view(), "document.readyState") == "complete";
  }));
}

}  // namespace
}  // namespace nuvex::app::gtk
