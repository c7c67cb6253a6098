#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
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
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::gtk {
namespace {

namespace fs = std::filesystem;
using testing::evaluate;
using testing::spin_until;

// The process ids below `parent` (children, theirs, ...) whose name is `name` (as /proc/PID/comm
// holds it, cut at 15 characters).
std::vector<pid_t> descendants_named(pid_t parent, const std::string& name) {
  std::vector<pid_t> found;
  std::vector<pid_t> parents{parent};
  while (!parents.empty()) {
    const pid_t of = parents.back();
    parents.pop_back();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
      const std::string id = entry.path().filename().string();
      if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream stat(entry.path() / "stat");
      std::string line;
      if (!std::getline(stat, line)) continue;
      // "pid (comm) state ppid ...": the name may hold spaces and parentheses, so read after the last ')'.
      const auto close = line.rfind(')');
      const auto open = line.find('(');
      if (close == std::string::npos || open == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      char state = 0;
      pid_t ppid = 0;
      rest >> state >> ppid;
      if (ppid != of) continue;
      const pid_t pid = static_cast<pid_t>(std::stol(id));
      parents.push_back(pid);
      if (line.substr(open + 1, close - open - 1) == name) found.push_back(pid);
    }
  }
  return found;
}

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
    pages = descendants_named(getpid(), "WebKitWebProces");
    return pages.size() == 1;
  })) << pages.size() << " web processes";
  ASSERT_EQ(::kill(pages[0], SIGKILL), 0);

  // The page comes back in a new web process, without what the old one held.
  ASSERT_TRUE(spin_until([&] { return log.contains("a window's page ended; it is loaded again"); }));
  EXPECT_TRUE(log.contains("reason=\"it crashed\"")) << log.sink().lines().back();
  ASSERT_TRUE(spin_until([&] {
    return !webkit_web_view_is_loading(window->view()) && evaluate(window->view(), "typeof window.__before") == "undefined";
  }));
  EXPECT_EQ(evaluate(window->view(), "document.readyState"), "complete");
  auto now = descendants_named(getpid(), "WebKitWebProces");
  ASSERT_EQ(now.size(), 1U);
  EXPECT_NE(now[0], pages[0]);
}

}  // namespace
}  // namespace nuvex::app::gtk
