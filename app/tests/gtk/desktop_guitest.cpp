/*
 * Exercises GtkDesktop with real selections and a real drag between two windows. Clipboard calls
 * are made from a worker thread while the test's thread turns the main loop; drags are started
 * from the test's thread and then followed through GTK signals. The signal handlers only record
 * what they see in the fixture, and the tests wait on those records with `spin_until`. Pointer
 * buttons are state of the X server, so teardown lets go of them before the windows are destroyed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "app/gtk/clipboard.hpp"
#include "app/gtk/file_drag.hpp"
#include "app/gtk/gtk_desktop.hpp"
#include "app/gtk/gtk_host.hpp"
#include "app/gtk/page_bundle.hpp"
#include "app/gtk/web_context.hpp"
#include "app/gtk/web_window.hpp"
#include "app/host/recording_opener.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "support/main_loop.hpp"
#include "support/x_pointer.hpp"
#include "testing/fixtures/temp_dir.hpp"

// The desktop services of the system commands on a real X server (Xvfb): the clipboard, and a
// file dragged out of a window's web view while the pointer's button is held (XTest).
namespace nuvex::app::gtk {
namespace {

using testing::move_pointer;
using testing::press_button;
using testing::spin_until;

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override { gtk_init(nullptr, nullptr); }

  // Runs `work` on a thread of its own, as the command pool would, while the main loop turns.
  template <typename F>
  auto off_main(F work) {
    // The result is stored before `done` is set, so once the loop sees the flag the value is
    // complete and can be read from this thread.
    std::optional<decltype(work())> out;
    std::atomic<bool> done{false};
    std::jthread worker([&] {
      out.emplace(work());
      done = true;
      g_main_context_wakeup(nullptr);  // the loop waits on events; this is one
    });
    EXPECT_TRUE(spin_until([&] { return done.load(); }));
    return *out;
  }

  // The desktop is built with the host, so the host must be declared first: members are made in
  // this order and destroyed in reverse.
  GtkHost host_{"org.vandu.DesktopTest"};
  GtkDesktop desktop_{host_, [] {}};
};

TEST_F(DesktopTest, TheClipboardRoundTripsTextWithNonAsciiLetters) {
  // The text mixes characters of one, two and three bytes in UTF-8, so a length counted in
  // characters or a narrower encoding would damage it.
  const std::string text = "Grüße, čeština, 日本語 — https://h/ü";
  EXPECT_TRUE(off_main([&] { return desktop_.write_clipboard(text).has_value(); }));
  EXPECT_EQ(off_main([&] { return desktop_.read_clipboard(); }), text);
}

TEST_F(DesktopTest, AClipboardWithOnlyAnImageReadsAsEmpty) {
  GdkPixbuf* picture = new_drag_picture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(picture), 64);
  EXPECT_EQ(gdk_pixbuf_get_height(picture), 64);
  gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), picture);
  // The clipboard holds its own reference to the picture, so the one received from
  // `new_drag_picture` is released here.
  g_object_unref(picture);
  EXPECT_EQ(off_main([&] { return desktop_.read_clipboard(); }), "");
}

// A shown window of the tests' page, and a drop target beside it that takes `text/uri-list`.
class FileDragTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    auto made = nuvex::testing::fixtures::TempDir::create("drag");
    ASSERT_TRUE(made.has_value()) << made.error();
    dir_.emplace(std::move(*made));
    // The space in the name makes the URI differ from the plain path: it has to arrive as `%20`.
    file_ = dir_->path() / "finished file.bin";
    std::ofstream(file_) << "bytes";
    auto bundle = PageBundle::folder(VANDU_SOURCE_DIR "/app/tests/page");
    ASSERT_TRUE(bundle.has_value()) << bundle.error();
    context_ = std::make_unique<WebContext>(dir_->path() / "data", std::move(*bundle));
    WindowShape shape = main_window_shape();
    // `start_drag_out` finds its source window by this label.
    shape.label = "complete-1";
    shape.width = 400;
    shape.height = 300;
    window_ = WebWindow::create(host_, *context_, shape, opener_, {});
    host_.add_window(window_);
    gtk_window_move(window_->gtk_window(), 0, 0);
    gtk_widget_show(GTK_WIDGET(window_->gtk_window()));
    drop_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(drop_), 300, 300);
    // The web window spans x 0 to 400 and the target starts at 700, so the two do not overlap. The
    // tests press at (100, 100) and drop between x 740 and 820.
    gtk_window_move(GTK_WINDOW(drop_), 700, 0);
    GtkTargetEntry uri_list{const_cast<gchar*>("text/uri-list"), 0, 0};
    // With all defaults on, GTK itself accepts the motion, asks for the data on a drop and
    // finishes the drag; the handlers only have to watch.
    gtk_drag_dest_set(drop_, GTK_DEST_DEFAULT_ALL, &uri_list, 1, GDK_ACTION_COPY);
    g_signal_connect(drop_, "drag-data-received", G_CALLBACK(&FileDragTest::on_received), this);
    g_signal_connect(drop_, "drag-motion", G_CALLBACK(&FileDragTest::on_motion), this);
    gtk_widget_show(drop_);
    g_signal_connect(window_->view(), "drag-begin", G_CALLBACK(&FileDragTest::on_begin), this);
    g_signal_connect(window_->view(), "drag-end", G_CALLBACK(&FileDragTest::on_end), this);
    // Both windows must be mapped and the page loaded before the pointer is used, or its events
    // could miss them.
    ASSERT_TRUE(spin_until([&] {
      return gtk_widget_get_mapped(GTK_WIDGET(window_->view())) && gtk_widget_get_mapped(drop_) &&
             !webkit_web_view_is_loading(window_->view());
    }));
    // Set last, so a setup that stopped early leaves it null and teardown skips the button.
    display_ = gtk_widget_get_display(drop_);
  }
  void TearDown() override {
    if (display_) press_button(display_, 1, false);
    if (drop_) gtk_widget_destroy(drop_);
    if (window_ && window_->gtk_window()) gtk_widget_destroy(GTK_WIDGET(window_->gtk_window()));
  }

  static void on_begin(GtkWidget*, GdkDragContext* context, gpointer self) {
    auto* t = static_cast<FileDragTest*>(self);
    ++t->begun_;
    for (GList* l = gdk_drag_context_list_targets(context); l; l = l->next) {
      // gdk_atom_name returns a new string, which is freed here. Each target is followed by a
      // semicolon, so a single one reads "text/uri-list;".
      gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(l->data));
      t->targets_ += std::string(name) + ";";
      g_free(name);
    }
  }
  static void on_end(GtkWidget*, GdkDragContext*, gpointer self) { ++static_cast<FileDragTest*>(self)->ended_; }
  static gboolean on_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint, gpointer self) {
    auto* t = static_cast<FileDragTest*>(self);
    ++t->motions_;
    t->actions_ = gdk_drag_context_get_actions(context);
    return FALSE;  // the default handling of the target goes on
  }
  static void on_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint, gpointer self) {
    auto* t = static_cast<FileDragTest*>(self);
    const guchar* bytes = gtk_selection_data_get_data(data);
    gint length = gtk_selection_data_get_length(data);
    // The length is negative when no data could be delivered. `dropped_` is set even then, so the
    // test fails on an empty text and not on a long wait.
    t->received_ = length > 0 ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string();
    t->dropped_ = true;
  }

  // Moves the pointer to a point of the screen.
  void pointer_to(int x, int y) { move_pointer(display_, x, y); }

  std::optional<nuvex::testing::fixtures::TempDir> dir_;
  std::filesystem::path file_;
  std::unique_ptr<WebContext> context_;
  host::RecordingOpener opener_;
  std::shared_ptr<WebWindow> window_;
  GtkWidget* drop_ = nullptr;
  GdkDisplay* display_ = nullptr;
  // Plain fields are enough here: the handlers run inside the main loop, which the test's own
  // thread turns.
  int begun_ = 0;
  int ended_ = 0;
  GdkDragAction actions_{};
  std::string targets_;
  int motions_ = 0;
  bool dropped_ = false;
  std::string received_;
};

TEST_F(FileDragTest, WithTheButtonsUpNothingIsDragged) {
  log::CapturedLog log;
  log::set_filter(log::Filter::parse("debug").value());
  pointer_to(100, 100);
  // The request succeeds even with no button down; that nothing was dragged shows only later, in
  // the log. An unknown window label, in contrast, fails at once.
  ASSERT_TRUE(desktop_.start_drag_out("complete-1", file_).has_value());
  EXPECT_TRUE(spin_until([&] { return log.contains("file drag: the mouse button is up, nothing to drag"); }));
  EXPECT_EQ(begun_, 0);
  EXPECT_FALSE(desktop_.start_drag_out("no-such-window", file_).has_value());
}

// The first button and the third alike.
class FileDragWithButton : public FileDragTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  // The base class lets go of button 1 only, so a third button still held after a failed check is
  // released here first.
  void TearDown() override {
    if (display_) press_button(display_, GetParam(), false);
    FileDragTest::TearDown();
  }
};

TEST_P(FileDragWithButton, HeldTheFilesUriIsOfferedForCopying) {
  const unsigned button = GetParam();
  pointer_to(100, 100);
  // The button must be down before the drag is requested, or nothing would begin.
  press_button(display_, button, true);
  ASSERT_TRUE(desktop_.start_drag_out("complete-1", file_).has_value());
  ASSERT_TRUE(spin_until([&] { return begun_ == 1; }));
  EXPECT_EQ(targets_, "text/uri-list;");
  // Over the drop target until it sees the drag arrive, then let go.
  for (int x : {740, 760, 780, 800, 820}) {
    // Motion reaches the target only as the pointer moves, so it goes on in steps of 20 pixels.
    // Each of the five points gets up to 10 seconds, and the first motion seen ends the loop.
    pointer_to(x, 150);
    if (spin_until([&] { return motions_ > 0; }, std::chrono::seconds(10))) break;
  }
  ASSERT_GT(motions_, 0) << "the drop target never saw the drag";
  EXPECT_EQ(actions_, GDK_ACTION_COPY) << "copying is all that is offered";
  press_button(display_, button, false);
  ASSERT_TRUE(spin_until([&] { return dropped_; }));
  gchar* uri = g_filename_to_uri(file_.c_str(), nullptr, nullptr);
  // In `text/uri-list` each URI ends with a carriage return and a line feed, so one file gives its
  // URI plus those two characters.
  EXPECT_EQ(received_, std::string(uri) + "\r\n");
  g_free(uri);
  EXPECT_TRUE(std::filesystem::exists(file_)) << "a copy: the file stays where it is";
  // The drag ends at its source too, which lets go of what it offered.
  EXPECT_TRUE(spin_until([&] { return ended_ == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Buttons, FileDragWithButton, ::testing::Values(1U, 3U),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                           // Any value other than 1 is named "Third", so a further button needs a
                           // name of its own to keep the names unique.
                           return info.param == 1 ? std::string("First") : std::string("Third");
                         });

}  // namespace
}  // namespace nuvex::app::gtk
