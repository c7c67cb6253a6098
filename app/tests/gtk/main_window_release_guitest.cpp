/*
 * Runs the main window's life cycle on real GTK windows: hidden, closed after a delay to free
 * memory, then built again at its old place. The fixture wires the host, window manager, saved
 * state and release object together as callbacks into one another, and the tests drive them by
 * spinning the main loop until the expected state shows. Window changes arrive asynchronously, so
 * sizes and positions are waited for and not read straight after a call. Two further tests cover
 * which window kinds get saved state and how much of it is applied.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/gtk/gtk_host.hpp"
#include "app/gtk/monitors.hpp"
#include "app/gtk/page_bundle.hpp"
#include "app/gtk/web_context.hpp"
#include "app/gtk/web_window.hpp"
#include "app/host/page_events.hpp"
#include "app/host/queued_dialogs.hpp"
#include "app/host/recording_opener.hpp"
#include "app/shell/main_window_geometry.hpp"
#include "app/shell/main_window_release.hpp"
#include "app/shell/managed_state.hpp"
#include "app/shell/shell_app.hpp"
#include "app/shell/window_manager.hpp"
#include "app/shell/window_state.hpp"
#include "app/shell/window_state_file.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "support/main_loop.hpp"
#include "support/page_script.hpp"
#include "testing/fixtures/temp_dir.hpp"

// The main window's release and re-creation on GTK windows under the tests' own X server (no
// window manager: the frame offsets are 0), with shortened delays and the tests' minimal page,
// which never shows its window.
namespace nuvex::app::gtk {
namespace {

using namespace std::chrono_literals;
using testing::spin_until;

class MainWindowReleaseGui : public ::testing::Test {
 protected:
  // The order matters: the web context takes the page bundle, building a window needs the context,
  // and the release object is made last, when the main window is already in the host.
  void SetUp() override {
    gtk_init(nullptr, nullptr);
    auto bundle = PageBundle::folder(VANDU_SOURCE_DIR "/app/tests/page");
    ASSERT_TRUE(bundle.has_value()) << bundle.error();
    context_ = std::make_unique<WebContext>(data_.path() / "data", std::move(*bundle));
    // Builds the windows the manager asks the host for, such as "details" or "capture"; the main
    // window has its own path through `build_main`.
    host_.set_window_factory([this](const host::WindowBuild& build) {
      return std::expected<std::shared_ptr<WebWindow>, std::string>(build_window(window_shape(build)));
    });
    host_.add_window(build_window(main_window_shape()));
    release_ = std::make_unique<shell::MainWindowRelease>(release_options());
  }

  // The release object goes first, so that it cannot act on windows being destroyed. It also holds
  // a pointer to the manager's flags, and by member order alone it would outlive the manager.
  void TearDown() override {
    release_.reset();
    for (const auto& label : host_.window_labels()) {
      if (auto window = web(label)) window->destroy();
    }
    EXPECT_TRUE(spin_until([&] { return host_.window_labels().empty(); }));
    // Runs what is still queued on the loop without blocking, while the members that work may
    // refer to still exist.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  // Both delays are cut to fractions of a second. The callbacks capture the fixture, so a release
  // object made from these options must not outlive it.
  shell::MainWindowReleaseOptions release_options() {
    shell::MainWindowReleaseOptions o;
    o.host = &host_;
    o.flags = &manager_.main_flags();
    o.release_delay = 200ms;
    o.show_delay = 300ms;
    o.build_main = [this]() -> std::expected<std::shared_ptr<host::AppWindow>, std::string> {
      // GTK windows must be made on the main thread, so the build is handed over there and its
      // result brought back. An empty result means the loop no longer runs, and is passed on as an
      // error.
      auto built = host::call_on_main(host_, [this] {
        auto window = build_window(main_window_shape());
        host_.add_window(window);
        return std::shared_ptr<host::AppWindow>(window);
      });
      if (!built) return std::unexpected(std::string("the loop has ended"));
      return *built;
    };
    o.remember_geometry = [this](host::AppWindow& w) { place_.remember_main_window_geometry(w); };
    o.restore_geometry = [this](host::AppWindow& w) { place_.restore_main_window_geometry(w); };
    o.save_state = [this](host::AppWindow& w) { shell::save_window_state(state_, w); };
    return o;
  }

  std::shared_ptr<WebWindow> build_window(const WindowShape& shape) {
    return WebWindow::create(host_, *context_, shape, opener_, [](const std::string&) { return false; },
                             PageBridge{app_, &events_});
  }
  // Null when the host has no window of that label, which the tests use to see that a window is
  // gone or not yet back.
  std::shared_ptr<WebWindow> web(std::string_view label) {
    return std::dynamic_pointer_cast<WebWindow>(host_.window(label));
  }
  std::string evaluate(WebWindow& window, const std::string& script) {
    return testing::evaluate_loaded(window.view(), script);
  }
  // Reads the file as it is on disk, so it shows what was really saved; a file that does not exist
  // reads as empty text.
  std::string state_text() const {
    std::ifstream in(state_.path());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  nuvex::testing::fixtures::TempDir data_ = nuvex::testing::fixtures::TempDir::create("main-release").value();
  // Declared ahead of the members that keep a pointer or reference to it, and so destroyed after
  // them.
  GtkHost host_{"org.vandu.VanduTest"};
  host::RecordingOpener opener_;
  host::QueuedDialogs dialogs_;
  host::PageEvents events_{host_};
  shell::ManagedState managed_;
  std::unique_ptr<WebContext> context_;
  shell::WindowStateFile state_{data_.path() / "config" / "Vandu" / std::string(shell::kWindowStateFileName)};
  shell::MainWindowPlace place_{&state_, [this] { return list_monitors(host_); }};
  std::unique_ptr<shell::MainWindowRelease> release_;
  // The reopen callback looks up `release_` when it is called, not now, while it is still empty.
  // It therefore also reaches the replacement that a test puts there.
  shell::WindowManager manager_{shell::WindowManagerOptions{.host = &host_,
                                                            .main = &host_,
                                                            .window_state = &state_,
                                                            .pages = &events_,
                                                            .show_delay = 300ms,
                                                            .reopen_main_window = [this] { release_->start_reopen(); }}};
  std::shared_ptr<shell::ShellApp> app_ =
      std::make_shared<shell::ShellApp>(shell::ShellServices{&managed_, &opener_, &manager_, &dialogs_, [] {}});
  log::CapturedLog log_;
};

TEST_F(MainWindowReleaseGui, AShowWithinTheDelayKeepsThePage) {
  auto main = web("main");
  main->show();
  // The counter lives only in the page's memory. Reading 42 later proves the page was never
  // reloaded, which the window pointer alone would not show.
  EXPECT_EQ(evaluate(*main, "String(window.counter = 41)"), "41");
  main->hide();
  shell::MainWindowReleaseOptions slow = release_options();
  // A minute is far longer than the test runs, so the show surely comes before the release is due.
  slow.release_delay = 60s;
  release_ = std::make_unique<shell::MainWindowRelease>(std::move(slow));
  release_->schedule_main_window_release();
  manager_.show_main_window();
  ASSERT_EQ(web("main"), main) << "the same window";
  EXPECT_EQ(evaluate(*main, "String(window.counter + 1)"), "42") << "the page kept its state";
}

TEST_F(MainWindowReleaseGui, AReleasedWindowComesBackAtItsPlaceAndSize) {
  auto main = web("main");
  main->show();
  main->move_to({300, 200});
  main->resize({900, 600});
  // Size and position have to arrive before the hide, since they are what the release remembers
  // and the new window is later compared with.
  ASSERT_TRUE(spin_until([&] { return main->inner_size() == host::PhysicalSize{900, 600}; }));
  ASSERT_TRUE(spin_until([&] { return main->outer_position() == host::PhysicalPosition{300, 200}; }));
  main->hide();
  release_->schedule_main_window_release();
  // The release fires 200 ms after it was scheduled, and only while the loop is being run.
  ASSERT_TRUE(spin_until([&] { return !host_.window("main"); }));
  EXPECT_TRUE(log_.contains("closed the hidden main window to free its memory"));
  EXPECT_NE(state_text().find("\"main\""), std::string::npos) << "its state is saved before it goes";

  EXPECT_EQ(place_.remembered(), (shell::MainWindowGeometry{300, 200, 900, 600})) << "the hidden window's place";
  manager_.show_main_window();
  ASSERT_TRUE(spin_until([&] { return log_.contains("opened the main window again"); }));
  std::shared_ptr<WebWindow> again;
  ASSERT_TRUE(spin_until([&] { return (again = web("main")) != nullptr; }));
  // The test page does not show its own window, so becoming visible here is the work of the 300 ms
  // show delay.
  ASSERT_TRUE(spin_until([&] { return again->visible().value_or(false); })) << "shown by force";
  EXPECT_TRUE(spin_until([&] { return again->inner_size() == host::PhysicalSize{900, 600}; }));
  EXPECT_TRUE(spin_until([&] { return again->outer_position() == host::PhysicalPosition{300, 200}; }));
  EXPECT_FALSE(place_.remembered()) << "taken by the new window";
}

// "details" is the control: it goes through the same save call and must appear in the file, which
// shows that the other three are absent by rule and not because nothing was written.
TEST_F(MainWindowReleaseGui, TheFloatingKindsNeverGetAnEntry) {
  for (const char* kind : {"mini", "dropzone", "pulse", "details"}) {
    ASSERT_TRUE(manager_.open_kind_window(kind, std::nullopt)) << kind;
    auto window = web(kind);
    ASSERT_TRUE(window);
    window->show();
    shell::save_window_state(state_, *window);
  }
  std::string text = state_text();
  EXPECT_NE(text.find("\"details\""), std::string::npos);
  for (const char* kind : {"\"mini\"", "\"dropzone\"", "\"pulse\""}) EXPECT_EQ(text.find(kind), std::string::npos) << kind;
}

// The saved values start with x, y, width and height. "details" must take 700 by 500 from its
// entry, while "capture" takes only the position 40, 30. The capture window is labelled
// "capture-c1" but finds its entry under the bare kind "capture".
TEST_F(MainWindowReleaseGui, ADetailsWindowReopensAtItsSavedSize) {
  ASSERT_TRUE(state_.save("details", {120, 90, 700, 500, false, false}));
  ASSERT_TRUE(state_.save("capture", {40, 30, 1111, 777, false, false}));
  ASSERT_TRUE(manager_.open_kind_window("details", std::nullopt));
  ASSERT_TRUE(manager_.open_kind_window("capture", "c1"));
  auto details = web("details");
  auto capture = web("capture-c1");
  details->show();
  capture->show();
  EXPECT_TRUE(spin_until([&] { return details->inner_size() == host::PhysicalSize{700, 500}; }));
  EXPECT_TRUE(spin_until([&] { return capture->outer_position() == host::PhysicalPosition{40, 30}; }));
  // Checked after the saved position has shown up, so the entry is known to have been read by
  // then.
  EXPECT_NE(capture->inner_size(), (host::PhysicalSize{1111, 777})) << "a capture window's saved size is not applied";
}

}  // namespace
}  // namespace nuvex::app::gtk
