#include <gtest/gtest.h>

#include <jsc/jsc.h>

#include <filesystem>
#include <string>

#include "app/gtk/gtk_host.hpp"
#include "app/gtk/page_bundle.hpp"
#include "app/gtk/web_context.hpp"
#include "app/gtk/web_window.hpp"
#include "app/host/page_events.hpp"
#include "app/host/recording_opener.hpp"
#include "app/tests/commands/support/core_app.hpp"
#include "support/main_loop.hpp"
#include "support/page_script.hpp"
#include "support/built_pages.hpp"

namespace nuvex::app::gtk {
namespace {

using testing::spin_until;

using testing::kBuiltPages;

// The pages as `scripts/setup` builds them (app/ui/dist/), in program windows on a real Core:
// their client talks to the WebKit message handler under the pages' content policy.
class BuiltPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::filesystem::path(kBuiltPages) / "index.html")) {
      GTEST_SKIP() << "needs the built pages in app/ui/dist (scripts/setup builds them)";
    }
    gtk_init(nullptr, nullptr);
    auto bundle = PageBundle::folder(kBuiltPages);
    ASSERT_TRUE(bundle.has_value()) << bundle.error();
    context_ = std::make_unique<WebContext>(core_.data(), std::move(*bundle));
  }

  std::shared_ptr<WebWindow> open(const std::string& label, const std::string& address) {
    WindowShape shape = main_window_shape();
    shape.label = label;
    shape.address = address;
    return WebWindow::create(host_, *context_, shape, opener_, {}, PageBridge{core_.app, &events_});
  }

  static bool holds(WebWindow& window, const std::string& expression) { return testing::holds(window.view(), expression); }
  static bool wait_for(WebWindow& window, const std::string& expression) { return testing::wait_for(window.view(), expression); }

  // The host is made first and so goes last: the windows and the page events use it while they
  // last. A command still answering a page after it has gone settles through the main loop.
  GtkHost host_{"org.vandu.VanduTest"};
  host::PageEvents events_{host_};
  commands::testing::CoreApp core_ = commands::testing::CoreApp::make();
  host::RecordingOpener opener_;
  std::unique_ptr<WebContext> context_;
};

// The main view appears only once `bootstrap` answered through the handler; the mock back end is
// never loaded, and no test hook is handed out.
TEST_F(BuiltPagesTest, EachWindowShowsItsRoutesViewOnceTheBootstrapAnswered) {
  auto main = open("main", "vandu://app/index.html");
  ASSERT_TRUE(wait_for(*main, "document.querySelector('[data-view=\"main\"]')"));
  EXPECT_TRUE(holds(*main, "document.documentElement.dataset.window === 'main'"));
  EXPECT_TRUE(holds(*main, "window.__vanduInvoke === undefined && window.__vanduItemStore === undefined"));
  EXPECT_FALSE(holds(*main, "performance.getEntriesByType('resource').some(r => r.name.includes('mock_transport'))"));

  auto add = open("addurl", "vandu://app/index.html#addurl");
  ASSERT_TRUE(wait_for(*add, "document.querySelector('[data-view=\"addurl\"]')"));
  EXPECT_FALSE(holds(*add, "performance.getEntriesByType('resource').some(r => r.name.includes('MainWindow'))"));
}

// The graphics level in a program window: the adapter probe runs on its timer (the web view has no
// idle callbacks) and `system_profile` answers through the handler. WebKit names every adapter
// "Apple GPU", so the adapter stays unknown (Xvfb's llvmpipe cannot be seen from the page) and
// the level comes from the profile; the root element's factors are that level's.
TEST_F(BuiltPagesTest, TheGraphicsLevelComesFromTheProfileWithTheAdapterUnknown) {
  auto main = open("main", "vandu://app/index.html");
  ASSERT_TRUE(wait_for(*main, "document.querySelector('[data-view=\"main\"]')"));
  EXPECT_FALSE(holds(*main, "'requestIdleCallback' in window"));
  const std::string renderer =
      "(() => { const g = document.createElement('canvas').getContext('webgl');"
      " const i = g && g.getExtension('WEBGL_debug_renderer_info'); return i ? g.getParameter(i.UNMASKED_RENDERER_WEBGL) : ''; })()";
  const std::string seen = testing::evaluate(main->view(), renderer);
  EXPECT_TRUE(seen == "Apple GPU" || seen.empty()) << seen;
  const char* factors =
      "({high: '1', balanced: '0.78', performance: '0.42', saver: '0'})[document.documentElement.dataset.gfx]"
      " === document.documentElement.style.getPropertyValue('--gfx-blur')";
  ASSERT_TRUE(wait_for(*main, factors));
}

}  // namespace
}  // namespace nuvex::app::gtk
