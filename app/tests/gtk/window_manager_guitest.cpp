/*
 * Opens windows through the window manager and reads the outcome back from GTK, the X server, the
 * log and the pages themselves: size, place, title, stacking, visibility and closing. The manager
 * asks the host for a window, the host calls the factory set by the fixture, and the factory
 * builds a WebWindow on the shared context. Commands from a page go the other way, through the
 * PageBridge to the ShellApp. Tests find a window again by its label, such as "addurl" or
 * "capture-c1". What depends on the main loop is polled with spin_until.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/gtk/gtk_host.hpp"
#include "app/gtk/page_bundle.hpp"
#include "app/gtk/web_context.hpp"
#include "app/gtk/web_window.hpp"
#include "app/host/page_events.hpp"
#include "app/host/queued_dialogs.hpp"
#include "app/host/recording_opener.hpp"
#include "app/shell/managed_state.hpp"
#include "app/shell/shell_app.hpp"
#include "app/shell/window_manager.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "support/main_loop.hpp"
#include "support/page_script.hpp"
#include "support/x_pointer.hpp"
#include "testing/fixtures/temp_dir.hpp"

// The window manager on GTK windows under the tests' own X server (1920 x 1080, no window
// manager, so the work area is the screen), with the tests' minimal page, which never shows
// its window.
namespace nuvex::app::gtk {
namespace {

using testing::spin_until;

// Wires host, manager, page events and ShellApp together, with one main window already in the host
// when a test starts. That window is built directly, not opened through the manager.
class WindowManagerGui : public ::testing::Test {
 protected:
  void SetUp() override {
    gtk_init(nullptr, nullptr);
    auto bundle = PageBundle::folder(VANDU_SOURCE_DIR "/app/tests/page");
    ASSERT_TRUE(bundle.has_value()) << bundle.error();
    // The context has to exist before the first window, as build_window dereferences it.
    context_ = std::make_unique<WebContext>(data_.path(), std::move(*bundle));
    host_.set_window_factory([this](const host::WindowBuild& build) {
      return std::expected<std::shared_ptr<WebWindow>, std::string>(build_window(window_shape(build)));
    });
    host_.add_window(build_window(main_window_shape()));
  }

  // Every window goes before the page events and the context it uses.
  void TearDown() override {
    for (const auto& label : host_.window_labels()) {
      if (auto window = web(label)) window->destroy();
    }
    EXPECT_TRUE(spin_until([&] { return host_.window_labels().empty(); }));
    // Runs what the destroyed windows left queued, without blocking, while the members that such
    // work may use still exist.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  std::shared_ptr<WebWindow> build_window(const WindowShape& shape) {
    return WebWindow::create(
        host_, *context_, shape, opener_,
        [this](const std::string& label) {
          // Records each close that is put to the handler. Returning true refuses it; any other
          // label gets false and may close. A window that is destroyed outright leaves no entry,
          // which the closing test relies on.
          close_requests_.push_back(label);
          return label == "main";  // the main window stays, as with close-to-tray
        },
        PageBridge{app_, &events_});
  }

  // Null when the host has no window with this label, or one that is not a WebWindow.
  std::shared_ptr<WebWindow> web(std::string_view label) {
    return std::dynamic_pointer_cast<WebWindow>(host_.window(label));
  }

  // The result of a script in the window's page, as text, once the page has loaded.
  std::string evaluate(WebWindow& window, const std::string& script) {
    return testing::evaluate_loaded(window.view(), script);
  }

  // Calls a command from the window's page: "ok", or "error: " and the text.
  std::string invoke_from(WebWindow& window, const std::string& cmd) {
    // The script calls the page's invoke, so the load has to be over first. A rejected promise is
    // turned into text as well, so callers compare one string for both outcomes.
    EXPECT_TRUE(spin_until([&] { return !webkit_web_view_is_loading(window.view()); }));
    return testing::run_async(window.view(), "return invoke('" + cmd + "').then(() => 'ok', (e) => 'error: ' + e);");
  }

  static std::pair<int, int> position_of(GtkWindow* window) {
    int x = 0;
    int y = 0;
    gtk_window_get_position(window, &x, &y);
    return {x, y};
  }

  // The order of the members matters: each is built after the ones it refers to and destroyed
  // before them. events_ refers to host_, manager_ to host_ and events_, and app_ to manager_,
  // dialogs_, opener_ and managed_.
  nuvex::testing::fixtures::TempDir data_ = nuvex::testing::fixtures::TempDir::create("windows").value();
  GtkHost host_{"org.vandu.VanduTest"};
  host::RecordingOpener opener_;
  host::QueuedDialogs dialogs_;
  host::PageEvents events_{host_};
  shell::ManagedState managed_;
  std::unique_ptr<WebContext> context_;
  // The delay is short because a test waits it out in real time. Checks that a window is still
  // hidden come straight after it is opened, before the loop is run again.
  shell::WindowManager manager_{shell::WindowManagerOptions{
      .host = &host_, .pages = &events_, .show_delay = std::chrono::milliseconds(300)}};
  std::shared_ptr<shell::ShellApp> app_ =
      std::make_shared<shell::ShellApp>(shell::ShellServices{&managed_, &opener_, &manager_, &dialogs_, [] {}});
  std::vector<std::string> close_requests_;
};

TEST_F(WindowManagerGui, EachKindHasItsLookAndThePageItsRoute) {
  struct Case {
    std::string_view kind;
    const char* title;
    int width, height, min_width, min_height;
    bool resizable, above, floating;
  };
  // The made-up kind "foo" still opens, as a resizable 720 x 560 window titled "VANDU".
  for (const Case& c : {Case{"addurl", "Add URL", 600, 300, 420, 240, false, true, false},
                        Case{"pulse", "VANDU Pulse", 440, 110, 420, 110, false, true, true},
                        Case{"foo", "VANDU", 720, 560, 420, 240, true, false, false}}) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(manager_.open_kind_window(c.kind, std::nullopt));
    auto window = web(c.kind);
    ASSERT_TRUE(window);
    GtkWindow* w = window->gtk_window();
    EXPECT_STREQ(gtk_window_get_title(w), c.title);
    int width = 0;
    int height = 0;
    gtk_window_get_default_size(w, &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    // So "addurl" requests 600 x 300 and not its minimum of 420 x 240, while "foo" requests 420 x
    // 240 under a default size of 720 x 560.
    gtk_widget_get_size_request(GTK_WIDGET(w), &width, &height);
    // A window that cannot be resized is sized by its request alone: it asks for its own size.
    EXPECT_EQ(width, c.resizable ? c.min_width : c.width);
    EXPECT_EQ(height, c.resizable ? c.min_height : c.height);
    EXPECT_EQ(gtk_window_get_resizable(w) != FALSE, c.resizable);
    EXPECT_EQ(gtk_window_get_skip_taskbar_hint(w) != FALSE, c.floating);
    EXPECT_EQ(gtk_window_get_skip_pager_hint(w) != FALSE, c.floating);
    // A floating window must not take the keyboard focus when it appears.
    EXPECT_EQ(gtk_window_get_focus_on_map(w) != FALSE, !c.floating);
    EXPECT_FALSE(gtk_window_get_decorated(w));
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(w))) << "built hidden";
    // Showing a toplevel realises it, and only then does it have the GdkWindow read next.
    gtk_widget_show(GTK_WIDGET(w));
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
    ASSERT_NE(gdk, nullptr);
    EXPECT_EQ((gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ABOVE) != 0, c.above);
    EXPECT_TRUE(spin_until([&] {
      int shown_width = 0;
      int shown_height = 0;
      gtk_window_get_size(w, &shown_width, &shown_height);
      return shown_width == c.width && shown_height == c.height;
    })) << "shown at its size, not at its minimum";
    EXPECT_EQ(evaluate(*window, "location.hash"), "#/" + std::string(c.kind));
  }
}

// The floating windows cannot be resized by the user, but their pages size them.
TEST_F(WindowManagerGui, AWindowTheUserCannotResizeTakesTheSizeItsPageAsks) {
  ASSERT_TRUE(manager_.open_kind_window("mini", std::nullopt));
  auto window = web("mini");
  ASSERT_TRUE(window);
  GtkWindow* w = window->gtk_window();
  gtk_widget_show(GTK_WIDGET(w));
  // The corner test reckons with a mini window of 360 x 220, so it is the height that has to
  // change here.
  window->resize({360, 300});
  EXPECT_TRUE(spin_until([&] {
    int width = 0;
    int height = 0;
    gtk_window_get_size(w, &width, &height);
    return width == 360 && height == 300;
  })) << "shown at the asked size";
  // The new size must not come at the price of a window the user can resize.
  EXPECT_FALSE(gtk_window_get_resizable(w));
}

TEST_F(WindowManagerGui, TheMiniWindowAndTheDropZoneSitInTheCorner) {
  ASSERT_TRUE(manager_.open_kind_window("mini", std::nullopt));
  ASSERT_TRUE(manager_.open_kind_window("dropzone", std::nullopt));
  auto mini = web("mini");
  auto dropzone = web("dropzone");
  gtk_widget_show(GTK_WIDGET(mini->gtk_window()));
  gtk_widget_show(GTK_WIDGET(dropzone->gtk_window()));
  // Mini keeps 24 pixels from the right and bottom edges, which gives (1536, 836). The drop zone,
  // 112 x 112, is lifted by 260 more, to (1784, 684): it ends at 796, 40 pixels above mini's top.
  const std::pair<int, int> mini_at{1920 - 360 - 24, 1080 - 220 - 24};
  const std::pair<int, int> zone_at{1920 - 112 - 24, 1080 - 112 - 24 - 260};
  EXPECT_TRUE(spin_until([&] { return position_of(mini->gtk_window()) == mini_at; }))
      << position_of(mini->gtk_window()).first << "," << position_of(mini->gtk_window()).second;
  EXPECT_TRUE(spin_until([&] { return position_of(dropzone->gtk_window()) == zone_at; }));
  // With VANDU_SCREENSHOT set, the screen as the user would see it goes to that PNG file.
  if (const char* shot = std::getenv("VANDU_SCREENSHOT")) {
    spin_until([&] { return !webkit_web_view_is_loading(mini->view()) && !webkit_web_view_is_loading(dropzone->view()); });
    // The pixbuf belongs to the caller, or is null when the screen could not be read. Errors in
    // saving are dropped, so the picture never decides the test.
    GdkPixbuf* screen = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), 0, 0, 1920, 1080);
    if (screen) {
      gdk_pixbuf_save(screen, shot, "png", nullptr, nullptr);
      g_object_unref(screen);
    }
  }
  auto monitor = mini->monitor();
  ASSERT_TRUE(monitor);
  EXPECT_EQ(monitor->work_area, (host::PhysicalRect{0, 0, 1920, 1080}));
  EXPECT_EQ(monitor->scale, 1.0);
}

TEST_F(WindowManagerGui, APageThatNeverShowsItselfIsShownAfterTheDelay) {
  // Captured before the window is opened, so that the line about the opening is in it too.
  log::CapturedLog log;
  ASSERT_TRUE(manager_.open_kind_window("addurl", std::nullopt));
  auto window = web("addurl");
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(window->gtk_window())));
  EXPECT_TRUE(spin_until([&] { return gtk_widget_get_visible(GTK_WIDGET(window->gtk_window())) != FALSE; }));
  EXPECT_TRUE(spin_until([&] { return log.contains("window addurl did not show itself; showing it"); }));
  EXPECT_TRUE(log.contains("VANDU::windows: opened window addurl"));
}

TEST_F(WindowManagerGui, OpenToolsBuildsOneToolsWindow) {
  auto request = json::parse(R"({"tab": "convert", "paths": []})");
  ASSERT_TRUE(manager_.open_tools_window(*request));
  // The second call has to find the window of the first. The toplevels are counted by title below,
  // because a lookup by label returns one window even if two were built.
  ASSERT_TRUE(manager_.open_tools_window(*request));
  auto tools = web("tools");
  ASSERT_TRUE(tools);
  EXPECT_EQ(evaluate(*tools, "location.hash"), "#/tools/convert");
  int tools_windows = 0;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next) {
    if (g_strcmp0(gtk_window_get_title(GTK_WINDOW(item->data)), "Tools") == 0) ++tools_windows;
  }
  // Frees the list alone; the windows in it belong to GTK.
  g_list_free(toplevels);
  EXPECT_EQ(tools_windows, 1);
}

TEST_F(WindowManagerGui, ClosingFromThePageDestroysACaptureAndAsksMainToClose) {
  ASSERT_TRUE(manager_.open_kind_window("capture", "c1"));
  auto capture = web("capture-c1");
  ASSERT_TRUE(capture);
  (void)invoke_from(*capture, "plugin:window|close");  // the page may go before it hears the answer
  // The shared pointer keeps the WebWindow object alive after its GTK window is destroyed, so it
  // can still be asked and answers null.
  EXPECT_TRUE(spin_until([&] { return capture->gtk_window() == nullptr; }));
  EXPECT_TRUE(spin_until([&] { return !host_.window("capture-c1"); })) << "gone from the host's windows";
  EXPECT_TRUE(close_requests_.empty()) << "destroyed, not asked";

  auto main = web("main");
  // The page hears "ok" although the handler refuses: the command succeeds once the close has been
  // asked for.
  std::string main_answer = invoke_from(*main, "plugin:window|close");
  EXPECT_EQ(main_answer, "ok");
  EXPECT_EQ(close_requests_, (std::vector<std::string>{"main"}));
  EXPECT_NE(main->gtk_window(), nullptr) << "the handler refused: main stays";
  // Now the label is free again: a new capture window can be built.
  ASSERT_TRUE(manager_.open_kind_window("capture", "c1"));
  EXPECT_TRUE(web("capture-c1"));
}

// Without a window manager nothing keeps a window that asks to stay above on top: the main window,
// mapped after the capture window the user asked for, would cover it. The capture window is raised
// over it again.
TEST_F(WindowManagerGui, ACaptureWindowStaysInFrontOfTheMainWindowMappedAfterIt) {
  ASSERT_TRUE(manager_.open_kind_window("capture", "c1"));
  auto capture = web("capture-c1");
  ASSERT_TRUE(capture);
  GtkWidget* capture_widget = GTK_WIDGET(capture->gtk_window());
  gtk_widget_show(capture_widget);
  // The capture window has to be mapped before main is shown; otherwise main would not be the
  // later one, and the test would pass without any raising.
  ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(capture_widget) != FALSE; }));
  GtkWidget* main_widget = GTK_WIDGET(web("main")->gtk_window());
  gtk_widget_show(main_widget);
  // The stacking order is the X server's state, and a change in it need not wake this loop. The
  // timer does nothing but turn the loop every 20 ms, so that the condition is tested again.
  guint tick = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  EXPECT_TRUE(spin_until(
      [&] {
        // Main has to be mapped before the order counts: until then it covers nothing.
        return gtk_widget_get_mapped(main_widget) &&
               testing::stacked_above(gtk_widget_get_window(capture_widget), gtk_widget_get_window(main_widget));
      },
      std::chrono::seconds(10)))
      << "the capture window is in front";
  // The timer sits on the default main context, which later tests share, so it must not outlive
  // this one. The check above is an EXPECT, so a failure still gets here.
  g_source_remove(tick);
}

// A language the pages pick retitles the windows already open, hidden or shown, and a window
// opened afterwards starts in it; going back to the system's language (English here) retitles
// them again.
TEST_F(WindowManagerGui, ANewLanguageRetitlesTheOpenWindows) {
  ASSERT_TRUE(manager_.open_kind_window("addurl", std::nullopt));
  ASSERT_TRUE(manager_.open_kind_window("capture", "c1"));
  auto addurl = web("addurl");
  auto capture = web("capture-c1");
  ASSERT_TRUE(addurl && capture);
  gtk_widget_show(GTK_WIDGET(capture->gtk_window()));
  // Both titles in one string, so a single poll holds only when the two windows have changed
  // together.
  auto titles = [&] {
    return std::string(gtk_window_get_title(addurl->gtk_window())) + " | " +
           gtk_window_get_title(capture->gtk_window());
  };
  ASSERT_EQ(titles(), "Add URL | Download File");
  ASSERT_TRUE(spin_until([&] { return !webkit_web_view_is_loading(addurl->view()); }));

  auto pick = [&](const std::string& language) {
    return testing::run_async(addurl->view(), "return invoke('set_ui_language', {language: '" + language +
                                                  "'}).then(() => 'ok', (e) => 'error: ' + e);");
  };
  ASSERT_EQ(pick("de"), "ok");
  EXPECT_TRUE(spin_until([&] { return titles() == "URL hinzufügen | Datei herunterladen"; })) << titles();
  ASSERT_TRUE(manager_.open_kind_window("capture", "c2"));
  // Read without waiting: the window is built with the German title, not retitled afterwards.
  EXPECT_STREQ(gtk_window_get_title(web("capture-c2")->gtk_window()), "Datei herunterladen");

  ASSERT_EQ(pick(""), "ok");
  EXPECT_TRUE(spin_until([&] { return titles() == "Add URL | Download File"; })) << titles();
  // Opened in German, this window has to follow the way back like the two older ones.
  EXPECT_STREQ(gtk_window_get_title(web("capture-c2")->gtk_window()), "Download File");
}

}  // namespace
}  // namespace nuvex::app::gtk
