#include <gtest/gtest.h>

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>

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

// A PulseAudio server of the test's own with a null sink, in the test's runtime folder: the web
// view's media stack plays into it as into a sound card.
class NullSink {
 public:
  NullSink() {
    gchar* program = g_find_program_in_path("pulseaudio");
    if (!program) return;
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (!runtime) {
      g_free(program);
      return;
    }
    socket_ = std::filesystem::path(runtime) / "pulse" / "native";
    gchar* argv[] = {program, const_cast<gchar*>("--daemonize=no"), const_cast<gchar*>("-n"),
                     const_cast<gchar*>("--exit-idle-time=-1"), const_cast<gchar*>("--disable-shm=true"),
                     const_cast<gchar*>("--load=module-null-sink sink_name=vandu_null"),
                     const_cast<gchar*>("--load=module-native-protocol-unix"), nullptr};
    GError* error = nullptr;
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
    if (!g_spawn_async(nullptr, argv, nullptr, flags, nullptr, nullptr, &pid_, &error)) {
      g_clear_error(&error);
      pid_ = 0;
    }
    g_free(program);
  }
  NullSink(const NullSink&) = delete;
  NullSink& operator=(const NullSink&) = delete;
  ~NullSink() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    g_spawn_close_pid(pid_);
  }

  bool started() const { return pid_ > 0; }
  // Whether the server listens (its socket appears once it is up).
  bool listening() {
    guint tick = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    const bool up = spin_until([&] {
      std::error_code ec;
      return std::filesystem::exists(socket_, ec);
    });
    g_source_remove(tick);
    return up;
  }

 private:
  GPid pid_ = 0;
  std::filesystem::path socket_;
};

// The built pages in a program window on a real Core play the sound of a core event `playSound`:
// the page's audio element reports playing.
class PageSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::filesystem::path(kBuiltPages) / "index.html")) {
      GTEST_SKIP() << "needs the built pages in app/ui/dist (scripts/setup builds them)";
    }
    if (!sink_.started()) GTEST_SKIP() << "needs pulseaudio for a null audio sink";
    ASSERT_TRUE(sink_.listening()) << "the null sink's server did not start";
    gtk_init(nullptr, nullptr);
    auto bundle = PageBundle::folder(kBuiltPages);
    ASSERT_TRUE(bundle.has_value()) << bundle.error();
    context_ = std::make_unique<WebContext>(core_.data(), std::move(*bundle));
  }

  std::shared_ptr<WebWindow> open_main() {
    WindowShape shape = main_window_shape();
    shape.label = "main";
    shape.address = "vandu://app/index.html";
    return WebWindow::create(host_, *context_, shape, opener_, {}, PageBridge{core_.app, &events_});
  }

  // Waits until the expression is true in the page, asking again every 20 ms.
  static bool wait_for(WebWindow& window, const std::string& expression) {
    guint tick = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    const bool held = spin_until([&] { return testing::evaluate(window.view(), "!!(" + expression + ")") == "true"; });
    g_source_remove(tick);
    return held;
  }

  NullSink sink_;
  // The host is made first and so goes last: the windows and the page events use it while they
  // last. A command still answering a page after it has gone settles through the main loop.
  GtkHost host_{"org.vandu.VanduTest"};
  host::PageEvents events_{host_};
  commands::testing::CoreApp core_ = commands::testing::CoreApp::make();
  host::RecordingOpener opener_;
  std::unique_ptr<WebContext> context_;
};

// Each started player notes what it plays once it reports playing, or why it could not.
constexpr const char* kWatchPlayers = R"(
  window.__sounds = [];
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    this.addEventListener('playing', () => window.__sounds.push('playing ' + this.dataset.sound), { once: true });
    this.addEventListener('error', () => window.__sounds.push('error ' + (this.error ? this.error.message : '')), { once: true });
    return play.call(this).catch((e) => { window.__sounds.push('refused ' + e); throw e; });
  };
  true
)";

TEST_F(PageSoundTest, APlaySoundEventStartsPlaybackOfTheChosenFile) {
  auto main = open_main();
  ASSERT_TRUE(wait_for(*main, "document.querySelector('[data-view=\"main\"]')"));
  ASSERT_EQ(testing::evaluate(main->view(), kWatchPlayers), "true");
  events_.emit_all("core", R"({"type":"playSound","payload":{"kind":"complete"}})");
  ASSERT_TRUE(wait_for(*main, "window.__sounds.length > 0"));
  EXPECT_EQ(testing::evaluate(main->view(), "window.__sounds.join(', ')"), "playing complete.wav");
}

}  // namespace
}  // namespace nuvex::app::gtk
