/*
 * Drives real drags with faked pointer events and checks what the page, the file drop event and
 * the drag source each see of them. The fixture puts the tools window at the left of the screen
 * and the source window to its right. A test sets `offered_`, begins a drag, moves it over the
 * window until some condition holds, then releases the button. The source's signal handlers keep
 * counters that the tests wait on, since a drag ends through later events and not within the
 * release call.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/gtk/file_drop.hpp"
#include "app/gtk/gtk_host.hpp"
#include "app/gtk/page_bundle.hpp"
#include "app/gtk/web_context.hpp"
#include "app/gtk/web_window.hpp"
#include "app/host/page_events.hpp"
#include "app/host/recording_opener.hpp"
#include "app/tests/commands/support/core_app.hpp"
#include "nuvex-base/json/quote.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "support/built_pages.hpp"
#include "support/main_loop.hpp"
#include "support/page_script.hpp"
#include "support/x_pointer.hpp"

// Files dragged from another program onto the tools window (XTest on Xvfb): a GTK drag source
// beside the window offers a `text/uri-list`; the built pages run on a real Core.
namespace nuvex::app::gtk {
namespace {

using testing::kBuiltPages;
using testing::move_pointer;
using testing::press_button;
using testing::spin_until;
using testing::wait_for;

// Whether the file list shows a row of that name.
std::string listed(const std::string& name) {
  // Quoting makes the name a script string literal, so a quote in it cannot end the string early.
  return "[...document.querySelectorAll('.tools__file strong')].some(e => e.textContent === " + json::quoted(name) + ")";
}

// Gives an element or null, which `holds` turns into true or false. It covers both the empty drop
// area and the file list.
constexpr const char* kOutlined = "document.querySelector('.tools__drop--dragging, .tools__files--dragging')";

// Keeps one window and one drag source for a test. The handlers get the fixture as their user
// data, so the source must be destroyed while the fixture still lives; TearDown does that.
class ToolsFileDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::filesystem::path(kBuiltPages) / "index.html")) {
      GTEST_SKIP() << "needs the built pages in app/ui/dist (scripts/setup builds them)";
    }
    gtk_init(nullptr, nullptr);
    // The space in the name makes the URI carry %20, so a drop only works if the path is decoded
    // again.
    file_ = core_.dir.path() / "notes one.pdf";
    std::ofstream(file_) << "%PDF-1.4";
    auto bundle = PageBundle::folder(kBuiltPages);
    ASSERT_TRUE(bundle.has_value()) << bundle.error();
    context_ = std::make_unique<WebContext>(core_.data(), std::move(*bundle));
    WindowShape shape = main_window_shape();
    shape.label = "tools";
    shape.address = "vandu://app/index.html#tools/convert";
    shape.width = 640;
    shape.height = 600;
    shape.takes_file_drops = true;
    window_ = WebWindow::create(host_, *context_, shape, opener_, {}, PageBridge{core_.app, &events_});
    // The fixed coordinates in `begin_drag` and `over_the_window` rely on these places: the window
    // takes x 0 to 639, the source x 800 to 999.
    gtk_window_move(window_->gtk_window(), 0, 0);
    gtk_widget_show(GTK_WIDGET(window_->gtk_window()));

    source_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(source_), 200, 200);
    gtk_window_move(GTK_WINDOW(source_), 800, 0);
    // `target_` is read here once, so a derived fixture must set it before calling this SetUp. The
    // cast is needed because the struct's field is not const.
    GtkTargetEntry offered{const_cast<gchar*>(target_), 0, 0};
    gtk_drag_source_set(source_, GDK_BUTTON1_MASK, &offered, 1, GDK_ACTION_COPY);
    g_signal_connect(source_, "drag-begin", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer self) {
                       ++static_cast<ToolsFileDropTest*>(self)->begun_;
                     }), this);
    g_signal_connect(source_, "drag-data-get", G_CALLBACK(&ToolsFileDropTest::on_data_get), this);
    // The selected action is taken from the context while the drag ends; tests wait for `ended_`
    // and then read `chosen_`.
    g_signal_connect(source_, "drag-end", G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gpointer self) {
                       auto* t = static_cast<ToolsFileDropTest*>(self);
                       t->chosen_ = gdk_drag_context_get_selected_action(context);
                       ++t->ended_;
                     }), this);
    gtk_widget_show(source_);
    display_ = gtk_widget_get_display(source_);
    // Both must be on screen before the pointer moves, and the page must have drawn its drop area,
    // or the first motions would meet nothing.
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(source_) && gtk_widget_get_mapped(GTK_WIDGET(window_->view())); }));
    ASSERT_TRUE(wait_for(window_->view(), "document.querySelector('.tools__drop')"));
  }
  // Also runs after a skipped or failed SetUp, so each pointer is tested first. The button is
  // released because the X server would otherwise hold it down into the next test.
  void TearDown() override {
    if (display_) press_button(display_, 1, false);
    if (source_) gtk_widget_destroy(source_);
    if (window_ && window_->gtk_window()) gtk_widget_destroy(GTK_WIDGET(window_->gtk_window()));
  }

  // Answers with `offered_` as it is at the time of the request, so a test can change it between
  // two drags. The 8 is the number of bits in a unit, which makes the length a count of bytes.
  static void on_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer self) {
    const std::string& offered = static_cast<ToolsFileDropTest*>(self)->offered_;
    gtk_selection_data_set(data, gdk_atom_intern(static_cast<ToolsFileDropTest*>(self)->target_, FALSE), 8,
                           reinterpret_cast<const guchar*>(offered.data()), static_cast<gint>(offered.size()));
  }

  // The path must be absolute: for a relative one GLib returns null, from which no string can be
  // built.
  static std::string file_uri(const std::filesystem::path& file) {
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    std::string out(uri);
    g_free(uri);
    return out;
  }

  // Presses on the source and drags out of it until its drag has begun.
  void begin_drag() {
    // `begun_` counts over the whole test, so a second drag is told from the first by comparing
    // with the earlier value.
    const int before = begun_;
    move_pointer(display_, 880, 100);
    press_button(display_, 1, true);
    // GTK starts a drag only once the pointer has gone some pixels from the press. The first step
    // is already 10 away (890 - 880); the others are further tries.
    for (int x : {890, 900, 910, 920}) {
      move_pointer(display_, x, 100);
      if (spin_until([&] { return begun_ > before; }, std::chrono::seconds(5))) break;
    }
    ASSERT_EQ(begun_, before + 1) << "the source's drag never began";
  }

  // Moves the held drag over the window's view a few pixels at a time (each motion is one more
  // position the view answers) until `arrived` holds; at most 40 steps of a second each.
  bool over_the_window(const std::function<bool()>& arrived) {
    for (int step = 0; step < 40; ++step) {
      // Step 0 goes to (420, 260), step 1 to (416, 264) and step 39 to (264, 264), so the pointer
      // moves at each step and stays inside the window.
      move_pointer(display_, 420 - 4 * step, 260 + (step % 2) * 4);
      if (spin_until(arrived, std::chrono::seconds(1))) return true;
    }
    return false;
  }

  // The window's view as a PNG in $VANDU_TEST_SHOTS, when that names a folder.
  void shoot(const char* name) {
    const char* folder = std::getenv("VANDU_TEST_SHOTS");
    if (!folder || !*folder) return;
    struct Shot {
      bool done = false;
      cairo_surface_t* surface = nullptr;
    } shot;
    webkit_web_view_get_snapshot(
        window_->view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          auto* out = static_cast<Shot*>(data);
          // A failed snapshot leaves the surface null but still sets `done`, so the wait ends and
          // the check after it reports the failure.
          out->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          out->done = true;
        },
        &shot);
    ASSERT_TRUE(spin_until([&] { return shot.done; }));
    ASSERT_NE(shot.surface, nullptr);
    cairo_surface_write_to_png(shot.surface, (std::filesystem::path(folder) / name).c_str());
    cairo_surface_destroy(shot.surface);
  }

  // Members are destroyed in reverse order, so the window goes before the context, opener, core
  // and events it was built with.
  GtkHost host_{"org.vandu.ToolsDropTest"};
  host::PageEvents events_{host_};
  commands::testing::CoreApp core_ = commands::testing::CoreApp::make();
  host::RecordingOpener opener_;
  std::unique_ptr<WebContext> context_;
  std::shared_ptr<WebWindow> window_;
  std::filesystem::path file_;
  GtkWidget* source_ = nullptr;
  GdkDisplay* display_ = nullptr;
  const char* target_ = "text/uri-list";  // what the source offers
  std::string offered_;
  int begun_ = 0;
  int ended_ = 0;
  GdkDragAction chosen_{};
};

TEST_F(ToolsFileDropTest, DroppedFilesAreOutlinedWhileOverTheWindowThenAddedToTheList) {
  // In a URI list a line starting with # is a comment and lines end with CRLF, so this offers one
  // file.
  offered_ = "# a file manager's list\r\n" + file_uri(file_) + "\r\n";
  begin_drag();
  ASSERT_TRUE(over_the_window([&] { return testing::holds(window_->view(), kOutlined); }))
      << "the drop area was never outlined";
  shoot("tools-drag-over-empty.png");
  press_button(display_, 1, false);
  ASSERT_TRUE(wait_for(window_->view(), listed("notes one.pdf")));
  EXPECT_FALSE(testing::holds(window_->view(), kOutlined)) << "the drop clears the outline";
  // Waited for as the name is: the row may be drawn before its tip.
  EXPECT_TRUE(wait_for(window_->view(),
                       "document.querySelector('.tools__file')?.dataset.tip === " + json::quoted(file_.string())));
  ASSERT_TRUE(spin_until([&] { return ended_ == 1; }));
  EXPECT_EQ(chosen_, GDK_ACTION_COPY);
  EXPECT_TRUE(std::filesystem::exists(file_)) << "a copy: the file stays where it is";

  // A second drop onto the file list adds to it.
  const std::filesystem::path more = core_.dir.path() / "Grüße.txt";
  // The name has letters outside ASCII, which the URI carries as percent-encoded UTF-8 bytes.
  std::ofstream(more) << "text";
  // The second file is already in the list. One row plus two offered files, less the repeated one,
  // gives the 2 rows checked below.
  offered_ = file_uri(more) + "\r\n" + file_uri(file_) + "\r\n";
  begin_drag();
  ASSERT_TRUE(over_the_window([&] { return testing::holds(window_->view(), kOutlined); }))
      << "the file list was never outlined";
  shoot("tools-drag-over-list.png");
  press_button(display_, 1, false);
  ASSERT_TRUE(wait_for(window_->view(), listed("Grüße.txt")));
  EXPECT_TRUE(testing::holds(window_->view(), "document.querySelectorAll('.tools__file').length === 2"));
  EXPECT_TRUE(testing::holds(window_->view(), listed("notes one.pdf")));
}

TEST_F(ToolsFileDropTest, ALinkOrAFileOfAnotherHostIsRefusedAndNothingIsOutlinedOrLoaded) {
  log::CapturedLog log;
  // The refusals are looked for in the log, so debug messages are let through.
  log::set_filter(log::Filter::parse("debug").value());
  // Each entry is refused for its own reason: the first is not a file URI, the second names
  // another host.
  offered_ = "https://example.test/notes.pdf\r\nfile://nas.example/share/notes.pdf\r\n";
  std::string seen;
  // Listens on the same events object the window's bridge was given; `seen` stays empty unless a
  // file drop is sent to this page.
  auto watch = events_.add_page("tools", [&](const std::string& name, const std::shared_ptr<const std::string>& payload) {
    if (name == kFileDropEvent) seen += *payload;
  });
  bool failed = false;
  g_signal_connect(source_, "drag-failed",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkDragResult, gpointer flag) -> gboolean {
                     *static_cast<bool*>(flag) = true;
                     // FALSE leaves the rest of the failure handling to GTK; the handler only
                     // notes that it was called.
                     return FALSE;
                   }),
                   &failed);
  begin_drag();
  // The view reads the offered list on the first motion over it and refuses it.
  ASSERT_TRUE(over_the_window([&] { return log.contains("file drop: a file of another host is left out"); }));
  // The wait above was for the last entry's message, so the first entry's is expected to be there
  // too.
  EXPECT_TRUE(log.contains("file drop: not a file URI"));
  press_button(display_, 1, false);
  ASSERT_TRUE(spin_until([&] { return ended_ == 1; }));
  EXPECT_TRUE(failed);
  // Removed while `seen` still exists, as the callback writes to it by reference.
  events_.remove_page(watch);
  EXPECT_EQ(seen, "");
  // The drop area being there also shows that the page was not replaced by the dropped link.
  EXPECT_TRUE(testing::holds(window_->view(), "document.querySelector('.tools__drop') && !(" + std::string(kOutlined) + ")"));
}

// A drag of plain text is WebKit's as before: the page's own drop handler gets it, and the
// window's file drops hear nothing.
class ToolsTextDropTest : public ToolsFileDropTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp, which registers the source with this target.
    target_ = "text/plain";
    ToolsFileDropTest::SetUp();
  }
};

TEST_F(ToolsTextDropTest, PlainTextIsLeftToThePage) {
  offered_ = "just words";
  std::string seen;
  auto watch = events_.add_page("tools", [&](const std::string& name, const std::shared_ptr<const std::string>& payload) {
    if (name == kFileDropEvent) seen += *payload;
  });
  // Cancelling `dragover` is how a page accepts a drop; without it no `drop` event would come. The
  // closing 'ready' shows that the script ran through both registrations.
  ASSERT_EQ(testing::evaluate(window_->view(),
                              "document.addEventListener('dragover', (e) => { e.preventDefault(); window.overs = (window.overs ?? 0) + 1; });"
                              "document.addEventListener('drop', (e) => { e.preventDefault();"
                              " window.dropped = e.dataTransfer.getData('text/plain'); }); 'ready'"),
            "ready");
  begin_drag();
  // Releases only after the page has seen a `dragover`, so the drop lands on a page that has
  // accepted the drag.
  ASSERT_TRUE(over_the_window([&] { return testing::holds(window_->view(), "window.overs > 0"); }));
  press_button(display_, 1, false);
  ASSERT_TRUE(wait_for(window_->view(), "window.dropped === 'just words'"));
  ASSERT_TRUE(spin_until([&] { return ended_ == 1; }));
  events_.remove_page(watch);
  EXPECT_EQ(seen, "");
}

}  // namespace
}  // namespace nuvex::app::gtk
