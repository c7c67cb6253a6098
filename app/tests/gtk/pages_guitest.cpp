/*
 * Opens real web windows on a small page folder and checks what the page, the GTK window and the
 * recorded link opener report. The fixture builds one web context from the folder, and each test
 * opens its window through it and gets it back once loading has ended. Page state is read by
 * running scripts in the view. Whatever happens later, such as a link reaching the opener or a
 * window closing, is waited for by spinning the main loop on the test's own thread, so nothing
 * moves on while a test blocks that thread.
 */
#include <gtest/gtest.h>

#include <jsc/jsc.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "app/gtk/gtk_host.hpp"
#include "app/gtk/page_bundle.hpp"
#include "app/gtk/web_context.hpp"
#include "app/gtk/web_window.hpp"
#include "app/host/recording_opener.hpp"
#include "support/main_loop.hpp"
#include "support/page_script.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/scripted_server.hpp"

namespace nuvex::app::gtk {
namespace {

using testing::spin_until;

using host::RecordingOpener;

// One web context on the tests' minimal page and a window on it.
class PagesTest : public ::testing::Test {
 protected:
  // GTK must be initialised before the first widget or web view. If the folder is refused, the
  // ASSERT ends the set-up with a null context, and the test body then does not run.
  void SetUp() override {
    gtk_init(nullptr, nullptr);
    auto bundle = PageBundle::folder(VANDU_SOURCE_DIR "/app/tests/page");
    ASSERT_TRUE(bundle.has_value()) << bundle.error();
    context_ = std::make_unique<WebContext>(data_.path(), std::move(*bundle));
  }

  // Loading also ends when an address is refused, so a window comes back for those too and the
  // caller checks what arrived. The wait is an EXPECT because an ASSERT cannot be used in a
  // function that returns a value.
  std::shared_ptr<WebWindow> open(const std::string& address, CloseRequest on_close = {}) {
    WindowShape shape = main_window_shape();
    shape.address = address;
    auto window = WebWindow::create(host_, *context_, shape, opener_, std::move(on_close));
    EXPECT_TRUE(spin_until([&] { return !webkit_web_view_is_loading(window->view()); }));
    return window;
  }

  // The result of a script in the page, as text.
  std::string evaluate(WebWindow& window, const char* script) { return testing::evaluate(window.view(), script); }

  // Members are destroyed from the last to the first: the context goes before the opener and the
  // host, and the folder it was given goes last.
  nuvex::testing::fixtures::TempDir data_ = nuvex::testing::fixtures::TempDir::create("pages").value();
  GtkHost host_{"org.vandu.VanduTest"};
  RecordingOpener opener_;
  std::unique_ptr<WebContext> context_;
};

TEST_F(PagesTest, ThePageRunsItsOwnScriptAndTheContentPolicyRefusesInlineScript) {
  auto window = open("vandu://app/index.html");
  EXPECT_EQ(evaluate(*window, "document.title"), "test page");
  EXPECT_EQ(evaluate(*window, "String(window.pageScriptRan)"), "true");
  // String() turns an unset variable into the text "undefined", so this shows that the inline
  // script never ran.
  EXPECT_EQ(evaluate(*window, "String(window.inlineRan)"), "undefined");
  WebKitURIResponse* response = webkit_web_resource_get_response(webkit_web_view_get_main_resource(window->view()));
  EXPECT_STREQ(webkit_uri_response_get_mime_type(response), "text/html");
}

TEST_F(PagesTest, AnAddressOutsideTheBundleIsNotFound) {
  // %2F is an encoded slash. Decoded, the second path would be a/../index.html, which leads back
  // to the existing index.html, so a 404 shows that it is not resolved that way.
  for (const char* address : {"vandu://app/nosuch", "vandu://app/a%2F..%2Findex.html"}) {
    SCOPED_TRACE(address);
    auto window = open(address);
    WebKitWebResource* resource = webkit_web_view_get_main_resource(window->view());
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(webkit_uri_response_get_status_code(webkit_web_resource_get_response(resource)), 404u);
  }
  auto elsewhere = open("vandu://other/index.html");
  EXPECT_EQ(webkit_web_view_get_main_resource(elsewhere->view()), nullptr) << "another host is not even asked for";
}

TEST_F(PagesTest, AWebLinkGoesToTheBrowserAndTheViewStaysOnThePage) {
  auto server = nuvex::testing::http_server::ScriptedServer::serving("/", nuvex::testing::http_server::Content::of("web"));
  auto window = open("vandu://app/index.html");
  std::string target = server->url("/");
  // The last expression is the script's result, so 'clicked' proves that the lines before it threw
  // nothing. The opener may hear of the click only later, hence the spin below.
  std::string click = "var a = document.getElementById('web'); a.href = '" + target + "'; a.click(); 'clicked'";
  EXPECT_EQ(evaluate(*window, click.c_str()), "clicked");
  ASSERT_TRUE(spin_until([&] { return opener_.urls().size() == 1; }));
  EXPECT_EQ(opener_.urls().front(), target);
  EXPECT_EQ(evaluate(*window, "window.location.href"), "vandu://app/index.html");
  EXPECT_EQ(server->request_count(), 0u) << "the view itself never asked the web server";
  // This is the same target without a click: the opener's count has to stay at the 1 left by the
  // link.
  std::string scripted = "window.location.href = '" + target + "'; 'moved'";
  evaluate(*window, scripted.c_str());
  EXPECT_EQ(evaluate(*window, "window.location.href"), "vandu://app/index.html") << "a script cannot leave the pages";
  EXPECT_EQ(opener_.urls().size(), 1u) << "nor send the browser anywhere";
}

TEST_F(PagesTest, TheMainWindowIsBuiltHiddenUndecoratedAndShownFromAnotherThread) {
  auto window = open("vandu://app/index.html");
  EXPECT_STREQ(gtk_window_get_title(window->gtk_window()), "VANDU");
  EXPECT_FALSE(gtk_window_get_decorated(window->gtk_window()));
  int width = 0;
  int height = 0;
  gtk_window_get_default_size(window->gtk_window(), &width, &height);
  EXPECT_EQ(width, 1200);
  EXPECT_EQ(height, 760);
  EXPECT_EQ(window->visible(), false) << "asked on the main thread, answered at once";

  std::optional<bool> seen_from_worker;
  std::atomic<bool> done{false};
  // The worker's calls need the main thread, so this thread has to keep its loop turning until
  // `done` is set. Joining at once would leave each waiting for the other. The join before the
  // checks makes `seen_from_worker` readable here.
  std::thread worker([&] {
    window->show_without_focus();
    seen_from_worker = window->visible();  // posted to the main thread and waited for
    done.store(true);
  });
  EXPECT_TRUE(spin_until([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(seen_from_worker, true);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window->gtk_window())));
}

TEST_F(PagesTest, ACloseRequestGoesToTheHandlerWhichMayRefuseIt) {
  // The handler holds both variables by reference, so they are declared before the window and
  // outlive it. Returning true keeps the window, false lets it be destroyed.
  std::vector<std::string> asked;
  bool refuse = true;
  auto window = open("vandu://app/index.html", [&](const std::string& label) {
    asked.push_back(label);
    return refuse;
  });
  // gtk_window_close does nothing to a window that is not realized yet, so the window is shown
  // first. The close itself is delivered from the main loop, which is why each outcome is spun
  // for.
  window->show_without_focus();
  ASSERT_TRUE(spin_until([&] { return window->visible() == true; }));
  gtk_window_close(window->gtk_window());
  ASSERT_TRUE(spin_until([&] { return asked.size() == 1; }));
  EXPECT_EQ(asked.front(), "main");
  EXPECT_NE(window->gtk_window(), nullptr) << "refused: the window lives on";
  refuse = false;
  gtk_window_close(window->gtk_window());
  EXPECT_TRUE(spin_until([&] { return window->gtk_window() == nullptr; }));
  EXPECT_EQ(window->visible(), std::nullopt) << "a destroyed window cannot be asked";
}

}  // namespace
}  // namespace nuvex::app::gtk
