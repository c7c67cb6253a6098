#include <gtest/gtest.h>

#include <fcntl.h>
#include <jsc/jsc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "app/glib/posted_work.hpp"
#include "app/gtk/gl_renderer.hpp"
#include "app/gtk/gtk_host.hpp"
#include "app/gtk/page_bridge.hpp"
#include "app/gtk/page_bundle.hpp"
#include "app/gtk/web_context.hpp"
#include "app/gtk/web_window.hpp"
#include "app/host/page_events.hpp"
#include "app/host/recording_opener.hpp"
#include "app/tests/commands/support/core_app.hpp"
#include "nuvex-base/json/quote.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "support/main_loop.hpp"
#include "support/page_script.hpp"

namespace nuvex::app::gtk {
namespace {

using testing::spin_until;

// Real Core in a temporary folder behind the dispatcher, the tests' minimal page in windows with
// the page bridge.
class PageBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gtk_init(nullptr, nullptr);
    auto bundle = PageBundle::folder(VANDU_SOURCE_DIR "/app/tests/page");
    ASSERT_TRUE(bundle.has_value()) << bundle.error();
    context_ = std::make_unique<WebContext>(core_.data(), std::move(*bundle));
  }

  std::shared_ptr<WebWindow> open(const std::string& label) {
    WindowShape shape = main_window_shape();
    shape.label = label;
    auto window = WebWindow::create(host_, *context_, shape, opener_, {}, PageBridge{core_.app, &events_});
    EXPECT_TRUE(spin_until([&] { return !webkit_web_view_is_loading(window->view()); }));
    return window;
  }

  // The value of an async function body run in the page (a promise is awaited), as text.
  static std::string run(WebKitWebView* view, const std::string& body) { return testing::run_async(view, body); }

  // A call through the page's client: "ok " and the value as JSON, or "rejected " and the text.
  static std::string invoke(WebWindow& window, const std::string& cmd, const std::string& args_json = "{}") {
    return run(window.view(), "return invoke(" + json::quoted(cmd) + ", " + args_json +
                                  ").then(v => 'ok ' + JSON.stringify(v), e => 'rejected ' + e);");
  }

  // The host is made first and so goes last: the windows and the page events use it while they
  // last. A command still answering a page after it has gone settles through the main loop.
  GtkHost host_{"org.vandu.VanduTest"};
  host::PageEvents events_{host_};
  commands::testing::CoreApp core_ = commands::testing::CoreApp::make();
  host::RecordingOpener opener_;
  std::unique_ptr<WebContext> context_;
};

TEST_F(PageBridgeTest, ThePageInvokesCommandsAndGetsTheirAnswersOrTheBridgesErrors) {
  auto window = open("main");
  EXPECT_EQ(run(window->view(), "return window.__VANDU__.label;"), "main");
  // run-gui-test starts WebKit without compositing: the page hears that backdrop filters are not drawn.
  EXPECT_EQ(run(window->view(), "return String(window.__VANDU__.backdrop);"), "false");
  // Without compositing the view paints in software whatever the GL: no renderer is read for it.
  EXPECT_EQ(run(window->view(), "return String(window.__VANDU__.renderer);"), "null");
  EXPECT_EQ(run(window->view(), "return invoke('bootstrap').then(v => v.version);"), "1.0.9");
  EXPECT_EQ(invoke(*window, "nosuch"), "rejected Command nosuch not found");
  EXPECT_EQ(invoke(*window, "Bootstrap"), "rejected Command Bootstrap not found");
  EXPECT_TRUE(invoke(*window, "update_settings").starts_with("rejected invalid args")) << invoke(*window, "update_settings");
  EXPECT_EQ(run(window->view(), "return window.__VANDU__.call({cmd: 7}).then(() => 'resolved', e => e.message);"),
            "bad call: `cmd` must be a text");
  // The handler itself, posted to without the bridge script, refuses.
  EXPECT_EQ(run(window->view(), "return window.webkit.messageHandlers.vandu.postMessage({cmd: 'bootstrap', args: {}})"
                                ".then(() => 'resolved', e => e.message);"),
            "this page may not invoke commands");
}

// With compositing the page hears the display's GL renderer, which WebKit's WebGL hides: under
// run-gui-test (Xvfb, LIBGL_ALWAYS_SOFTWARE) a software rasteriser, llvmpipe or softpipe.
TEST_F(PageBridgeTest, ACompositedViewHearsTheDisplaysGlRenderer) {
  const char* before = std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE");
  std::string kept = before ? before : "";
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "0", 1);
  auto window = open("main");
  if (before) setenv("WEBKIT_DISABLE_COMPOSITING_MODE", kept.c_str(), 1);
  else unsetenv("WEBKIT_DISABLE_COMPOSITING_MODE");
  EXPECT_EQ(run(window->view(), "return String(window.__VANDU__.backdrop);"), "true");
  std::string renderer = run(window->view(), "return String(window.__VANDU__.renderer);");
  EXPECT_TRUE(renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos) << renderer;
  EXPECT_EQ(display_gl_renderer().value_or(""), renderer);
}

TEST(PageBridgeScript, NamesTheRendererAsJsonTextOrNull) {
  std::string named = page_bridge_script("main", true, std::string("llvmpipe (LLVM 15.0.6, \"256\" bits)"), "k");
  EXPECT_NE(named.find(R"js(renderer: "llvmpipe (LLVM 15.0.6, \"256\" bits)",)js"), std::string::npos) << named;
  EXPECT_NE(named.find("backdrop: true,"), std::string::npos);
  std::string none = page_bridge_script("main", false, std::nullopt, "k");
  EXPECT_NE(none.find("renderer: null,"), std::string::npos) << none;
  EXPECT_NE(none.find("backdrop: false,"), std::string::npos);
}

TEST_F(PageBridgeTest, RawBytesArriveAsBase64OfTheFilesBytes) {
  const auto wav = core_.dir.path() / "chosen.wav";
  std::string bytes = "RIFF";
  for (int i = 0; bytes.size() < 1024; ++i) bytes.push_back(static_cast<char>((i * 37 + 11) & 0xff));
  std::ofstream(wav, std::ios::binary) << bytes;
  gchar* expected = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());

  auto window = open("main");
  std::string path = json::quoted(wav.string());
  ASSERT_TRUE(invoke(*window, "update_settings", "{patch: {sounds: {customComplete: " + path + "}}}").starts_with("ok "));
  EXPECT_EQ(run(window->view(), "return invoke('read_sound_file', {path: " + path + "}).then(v => v.$bytes);"),
            expected);
  g_free(expected);
}

// Events emitted from three threads reach two windows in one and the same order, each thread's
// in the order it emitted them.
TEST_F(PageBridgeTest, EventsFromManyThreadsReachEveryWindowInOneOrder) {
  auto first = open("main");
  auto second = open("progress-1");
  const std::string listen = "window.seen = []; window.__VANDU__.listen('seq', p => seen.push(p.t + ':' + p.n)); return 'ok';";
  ASSERT_EQ(run(first->view(), listen), "ok");
  ASSERT_EQ(run(second->view(), listen), "ok");

  constexpr int kThreads = 3;
  constexpr int kEach = 334;
  std::atomic<bool> done{false};
  std::thread emitters([&] {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int n = 0; n < kEach - (t == 0 ? 2 : 0); ++n) {
          events_.emit_all("seq", "{\"t\":" + std::to_string(t) + ",\"n\":" + std::to_string(n) + "}");
        }
      });
    }
    threads.clear();
    done = true;
  });
  ASSERT_TRUE(spin_until([&] { return done.load(); }));
  emitters.join();
  for (auto* window : {first.get(), second.get()}) {
    ASSERT_TRUE(spin_until([&] { return run(window->view(), "return String(seen.length);") == "1000"; }));
  }
  const std::string order = run(first->view(), "return seen.join(',');");
  EXPECT_EQ(run(second->view(), "return seen.join(',');"), order);
  EXPECT_EQ(run(first->view(), R"(
    const last = {};
    for (const entry of seen) {
      const [t, n] = entry.split(':').map(Number);
      if (last[t] !== undefined && n !== last[t] + 1) return 'out of order at ' + entry;
      last[t] = n;
    }
    return 'in order';)"),
            "in order");
  // An event for one label reaches that window only; nobody listening drops it.
  events_.emit_to("progress-1", "seq", R"({"t":9,"n":0})");
  events_.emit_all("unheard", "{}");
  ASSERT_TRUE(spin_until([&] { return run(second->view(), "return String(seen.length);") == "1001"; }));
  EXPECT_EQ(run(first->view(), "return String(seen.length);"), "1000");
}

// The list an `import_list` reads from a pipe in the test's folder: the command waits in its
// read until the test writes the list and closes its end.
class HeldList {
 public:
  explicit HeldList(std::filesystem::path fifo) : fifo_(std::move(fifo)) {}
  HeldList(const HeldList&) = delete;
  HeldList& operator=(const HeldList&) = delete;
  ~HeldList() {
    if (writer_ >= 0) ::close(writer_);
  }

  bool make() const { return ::mkfifo(fifo_.c_str(), 0600) == 0; }
  // The page's call of `import_list` on the pipe, its answer kept in `window.answered`.
  std::string call_script() const {
    return "window.answered = null; invoke('import_list', {path: " + json::quoted(fifo_.string()) +
           "}).then(v => { window.answered = 'ok ' + JSON.stringify(v); }, e => { window.answered = 'rejected ' + e; });"
           " return 'started';";
  }
  // Whether the command has opened the pipe, so that it now waits in its read: opening the other
  // end waits for that (at most a minute; past it the opener is let go).
  bool wait_until_reading() {
    std::atomic<int> writer{-1};
    std::thread opener([&] { writer = ::open(fifo_.c_str(), O_WRONLY); });
    const bool reading = spin_until([&] { return writer.load() >= 0; });
    if (!reading) ::close(::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK));
    opener.join();
    writer_ = writer.load();
    return reading;
  }
  // Lets the command read `list` and go on.
  bool release(const std::string& list) {
    const bool written = ::write(writer_, list.data(), list.size()) == static_cast<ssize_t>(list.size());
    ::close(writer_);
    writer_ = -1;
    return written;
  }

 private:
  std::filesystem::path fifo_;
  int writer_ = -1;
};

// A window closed while its command still runs drops the reply; the other window goes on.
TEST_F(PageBridgeTest, AWindowClosedDuringASlowCommandLeavesTheOthersWorking) {
  HeldList held(core_.dir.path() / "slow-list");
  ASSERT_TRUE(held.make());
  auto closing = open("main");
  auto staying = open("details-1");
  ASSERT_EQ(run(closing->view(), held.call_script()), "started");
  ASSERT_TRUE(held.wait_until_reading()) << "the command never opened the pipe";

  gtk_widget_destroy(GTK_WIDGET(closing->gtk_window()));
  ASSERT_TRUE(spin_until([&] { return closing->view() == nullptr; }));
  EXPECT_EQ(run(staying->view(), "return invoke('bootstrap').then(v => v.version);"), "1.0.9");

  ASSERT_TRUE(held.release("http://127.0.0.1:9/slow.bin\n"));
  ASSERT_TRUE(spin_until([&] { return core_.core->bootstrap().items.size() == 1; }));
  EXPECT_EQ(run(staying->view(), "return invoke('bootstrap').then(v => String(v.items.length));"), "1");
}

// The host a window is built on, as the window sees it, with an end the test decides: the GTK
// host until then, destroyed at the end, and after it a count of every call that still reaches it
// (in the program each one a call into a destroyed object: "pure virtual method called"). Such a
// call's work still goes to the main loop, so that nothing it holds is freed off the main thread.
class EndingHost final : public host::MainThread {
 public:
  explicit EndingHost(const char* application_id) : host_(std::in_place, application_id) {}

  bool on_main() const override {
    std::lock_guard lock(mutex_);
    if (!host_) {
      ++calls_after_end_;
      return false;
    }
    return host_->on_main();
  }
  void run_on_main(std::function<void()> work) override {
    std::unique_lock lock(mutex_);
    if (host_) {
      host_->run_on_main(std::move(work));
      return;
    }
    ++calls_after_end_;
    lock.unlock();
    glib::post_to_main_loop(std::move(work));
  }
  // Destroys the GTK host.
  void end() {
    std::lock_guard lock(mutex_);
    host_.reset();
  }
  int calls_after_end() const {
    std::lock_guard lock(mutex_);
    return calls_after_end_;
  }

 private:
  mutable std::mutex mutex_;  // "ending host lock"
  std::optional<GtkHost> host_;
  mutable int calls_after_end_ = 0;
};

// A command that answers after the host of its window has gone (as one may while the program
// ends) settles its reply on the main loop all the same: the page still there gets the answer,
// and nothing calls into the host that is no more.
TEST_F(PageBridgeTest, ACallAnsweredAfterItsHostHasGoneReachesThePageWithoutTheHost) {
  HeldList held(core_.dir.path() / "held-list");
  ASSERT_TRUE(held.make());
  EndingHost host("org.vandu.VanduTestEndingHost");
  auto window = WebWindow::create(host, *context_, main_window_shape(), opener_, {}, PageBridge{core_.app, &events_});
  ASSERT_TRUE(spin_until([&] { return !webkit_web_view_is_loading(window->view()); }));
  ASSERT_EQ(run(window->view(), held.call_script()), "started");
  ASSERT_TRUE(held.wait_until_reading()) << "the command never opened the pipe";

  host.end();
  ASSERT_TRUE(held.release("http://127.0.0.1:9/late.bin\n"));
  ASSERT_TRUE(spin_until([&] { return run(window->view(), "return String(window.answered);") != "null"; }));
  EXPECT_EQ(run(window->view(), "return window.answered;"), "ok 1");
  EXPECT_EQ(host.calls_after_end(), 0);
}

// Only pages of vandu://app/ may invoke: another page in a bridged window is refused, with a warning.
TEST_F(PageBridgeTest, APageOutsideTheAppsPagesCannotInvoke) {
  auto window = open("main");
  // Test only: the window's navigation policy would never load this page.
  g_signal_handlers_disconnect_matched(window->view(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, window.get());
  webkit_web_view_load_html(window->view(), "<html><body>elsewhere</body></html>", "http://127.0.0.1:9/");
  ASSERT_TRUE(spin_until([&] { return !webkit_web_view_is_loading(window->view()); }));
  ASSERT_EQ(run(window->view(), "return location.href;"), "http://127.0.0.1:9/");

  log::CapturedLog log;
  EXPECT_EQ(run(window->view(), "return window.webkit.messageHandlers.vandu.postMessage({cmd: 'bootstrap', args: {}})"
                                ".then(() => 'resolved', e => e.message);"),
            "this page may not invoke commands");
  int warnings = 0;
  for (const auto& record : log.sink().records()) {
    if (record.level == log::Level::warn && record.message.find("may not invoke") != std::string::npos) ++warnings;
  }
  EXPECT_EQ(warnings, 1);
}

// Test only: loads a page the window's navigation policy would never load, as `address`.
void load_foreign_page(WebWindow& window, const std::string& html, const std::string& address) {
  g_signal_handlers_disconnect_matched(window.view(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &window);
  webkit_web_view_load_html(window.view(), html.c_str(), address.c_str());
  ASSERT_TRUE(spin_until([&] { return !webkit_web_view_is_loading(window.view()); }));
}

// An http page in a program window gets no bridge object, and events for the window never reach it.
TEST_F(PageBridgeTest, AnHttpPageInAProgramWindowHasNoBridgeAndHearsNoEvents) {
  auto window = open("main");
  auto other = open("details-1");
  load_foreign_page(*window, "<html><body>elsewhere</body></html>", "http://127.0.0.1:9/");
  ASSERT_EQ(run(window->view(), "return location.href;"), "http://127.0.0.1:9/");
  EXPECT_EQ(run(window->view(), "return typeof window.__VANDU__;"), "undefined");

  // The page listens on a bridge object if it has one, else plays one, to hear what the window is sent.
  ASSERT_EQ(run(window->view(), "window.heard = []; if (window.__VANDU__) window.__VANDU__.listen('probe', p => heard.push(p));"
                                " else window.__VANDU__ = {__emit: (n, p) => heard.push(n + ' ' + p)}; return 'ok';"),
            "ok");
  ASSERT_EQ(run(other->view(), "window.seen = []; window.__VANDU__.listen('probe', p => seen.push(p.n)); return 'ok';"),
            "ok");
  // One main-loop step hands an event to every window: once the program's page has it, the call
  // into the other page (were there one) went out before the question below.
  events_.emit_all("probe", R"({"n":1})");
  ASSERT_TRUE(spin_until([&] { return run(other->view(), "return String(seen.length);") == "1"; }));
  EXPECT_EQ(run(window->view(), "return String(heard.length);"), "0");
}

// A frame of another origin inside a program page posts to the handler itself: refused, warned.
TEST_F(PageBridgeTest, AFrameOfAnotherOriginCannotInvoke) {
  auto window = open("main");
  // The program's origin with a frame of its own origin (opaque, sandboxed) that posts a call and
  // hands the answer to its parent.
  const std::string frame =
      "<script>window.webkit.messageHandlers.vandu.postMessage({cmd: 'bootstrap', args: {}, key: 'guess'})"
      ".then(() => parent.postMessage('resolved', '*'), e => parent.postMessage(String(e.message), '*'));</script>";
  const std::string html = "<html><body><script>window.answer = new Promise(r => addEventListener('message', "
                           "e => r(e.data)));</script><iframe sandbox=\"allow-scripts\" srcdoc=\"" +
                           frame + "\"></iframe></body></html>";
  log::CapturedLog log;
  load_foreign_page(*window, html, "vandu://app/framed.html");
  ASSERT_EQ(run(window->view(), "return location.href;"), "vandu://app/framed.html");
  EXPECT_EQ(run(window->view(), "return typeof window.__VANDU__;"), "object");
  EXPECT_EQ(run(window->view(), "return window.answer;"), "this page may not invoke commands");
  int warnings = 0;
  for (const auto& record : log.sink().records()) {
    if (record.level == log::Level::warn && record.message.find("frame that is not") != std::string::npos) ++warnings;
  }
  EXPECT_EQ(warnings, 1);
  // The program's page itself still invokes.
  EXPECT_EQ(run(window->view(), "return window.__VANDU__.call({cmd: 'bootstrap', args: {}})"
                                ".then(t => JSON.parse(t).version);"),
            "1.0.9");
}

}  // namespace
}  // namespace nuvex::app::gtk
