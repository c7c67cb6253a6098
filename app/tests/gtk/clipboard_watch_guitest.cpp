#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/gtk/clipboard_source.hpp"
#include "app/tests/commands/support/core_app.hpp"
#include "nuvex-core/clipboard/clipboard_watcher.hpp"
#include "support/main_loop.hpp"

// The clipboard watcher on a real X server (Xvfb) through the CLIPBOARD selection: texts copied
// with xclip and by a small owner program, reported as clipboardUrls by a real Core.
namespace nuvex::app::gtk {
namespace {

using core::manager::core::ClipboardStop;
using core::manager::core::CoreEvent;

// The GTK source, telling which change of the clipboard the watcher last finished with: its text
// read, or found excluded.
class LookedAt final : public platform::ClipboardSource {
 public:
  explicit LookedAt(std::shared_ptr<platform::ClipboardSource> inner) : inner_(std::move(inner)) {}
  std::uint32_t sequence() override {
    const std::uint32_t s = inner_->sequence();
    seen_ = s;
    ++asked_;
    return s;
  }
  // Whether the watcher has taken what the clipboard held at its start (it asks for the number
  // right after reading that).
  bool started() const { return asked_.load() > 0; }
  bool has_format(std::string_view name) override {
    const bool has = inner_->has_format(name);
    if (has) looked_at_ = seen_.load();  // excluded: the watcher is done with this change
    return has;
  }
  std::optional<std::string> read_text() override {
    auto text = inner_->read_text();
    looked_at_ = seen_.load();
    return text;
  }
  std::uint32_t current() { return inner_->sequence(); }
  std::uint32_t looked_at() const { return looked_at_.load(); }

 private:
  std::shared_ptr<platform::ClipboardSource> inner_;
  std::atomic<std::uint32_t> seen_{0};
  std::atomic<std::uint32_t> looked_at_{0};
  std::atomic<int> asked_{0};
};

// Turns the main loop until `done` (at most 60 s); a 20 ms timer keeps it turning, since what the
// watcher's thread does wakes it only when it asks the clipboard.
bool turn_until(const std::function<bool()>& done) {
  const guint tick = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  const bool held = testing::spin_until(done);
  g_source_remove(tick);
  return held;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ClipboardWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gtk_init(nullptr, nullptr);
    source_ = std::make_shared<LookedAt>(make_gtk_clipboard_source());
    // The counting starts on the main loop.
    ASSERT_TRUE(turn_until([&] { return source_->current() != 0; })) << "the display reports no selection changes";
    // The X server has the request for the selection's owner changes before any test copies.
    gdk_display_sync(gdk_display_get_default());
  }

  // A Core whose watcher reads the desktop's clipboard; the test listens to its events.
  commands::testing::CoreApp start() {
    return commands::testing::CoreApp::make_with([&](core::manager::core::CoreOptions& options) {
      options.watch_clipboard = true;
      options.clipboard_watcher = [&](std::weak_ptr<core::manager::core::Core> core) {
        auto stop = core::clipboard::spawn_clipboard_watcher({.source = source_, .settings_from = core, .events_to = core});
        if (stop) stop_ = *stop;
        return stop;
      };
    });
  }

  void listen(const commands::testing::CoreApp& app) {
    folder_ = app.dir.path();
    events_.emplace(app.core->subscribe());
    ASSERT_TRUE(turn_until([&] { return source_->started(); }));
  }

  void TearDown() override {
    if (stop_) stop_->request_stop();
  }

  // Copies the text with xclip (which stays to serve it) and waits until the watcher has looked at
  // that change.
  void copy_with_xclip(const std::string& text) {
    const std::uint32_t before = source_->current();
    const std::string command = "printf %s '" + text + "' | xclip -selection clipboard";
    gint status = -1;
    ASSERT_TRUE(g_spawn_command_line_sync(("sh -c \"" + command + "\"").c_str(), nullptr, nullptr, &status, nullptr));
    ASSERT_EQ(status, 0);
    wait_looked_at_change_after(before);
  }

  // Starts the owner program with the text and waits until it owns the clipboard and the watcher
  // has looked at it; its log file.
  std::filesystem::path own(const std::string& text, bool hint) {
    const std::filesystem::path log = folder_ / ("owner-" + std::to_string(++owners_) + ".log");
    const std::uint32_t before = source_->current();
    std::vector<std::string> args = {VANDU_CLIPBOARD_OWNER, log.string(), text};
    if (hint) args.emplace_back("--hint");
    std::vector<gchar*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    GError* error = nullptr;
    EXPECT_TRUE(g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error))
        << (error ? error->message : "");
    if (error) g_error_free(error);
    EXPECT_TRUE(turn_until([&] { return read_file(log).starts_with("ready\n"); })) << read_file(log);
    wait_looked_at_change_after(before);
    return log;
  }

  void wait_looked_at_change_after(std::uint32_t before) {
    std::uint32_t now = 0;
    ASSERT_TRUE(turn_until([&] { return (now = source_->current()) != before; })) << "no owner change seen";
    ASSERT_TRUE(turn_until([&] { return source_->looked_at() == source_->current(); })) << "the watcher did not look";
  }

  // The link lists reported so far.
  std::vector<std::vector<std::string>> reported() {
    while (auto event = events_->try_recv()) {
      if (auto* urls = std::get_if<core::manager::core::event::ClipboardUrls>(&*event)) lists_.push_back(urls->urls);
    }
    return lists_;
  }

  bool wait_reports(std::size_t count) {
    return turn_until([&] { return reported().size() >= count; });
  }

  std::shared_ptr<LookedAt> source_;
  std::filesystem::path folder_;
  std::optional<concurrency::BroadcastReceiver<CoreEvent>> events_;
  ClipboardStop stop_;
  std::vector<std::vector<std::string>> lists_;
  int owners_ = 0;
};

using Lists = std::vector<std::vector<std::string>>;

TEST_F(ClipboardWatchTest, TwoCopiedLinksAreOneReportAndTheSameCopyAgainNone) {
  const auto app = start();
  listen(app);
  const std::string both = "https://a.test/one.zip https://a.test/two.zip";
  copy_with_xclip(both);
  ASSERT_TRUE(wait_reports(1));
  EXPECT_EQ(reported(), (Lists{{"https://a.test/one.zip", "https://a.test/two.zip"}}));
  // The same text again, from a program that logs the watcher's request for it.
  const auto log = own(both, false);
  EXPECT_NE(read_file(log).find("request "), std::string::npos) << "the watcher read the text";
  copy_with_xclip("https://a.test/three.zip");
  ASSERT_TRUE(wait_reports(2));
  EXPECT_EQ(reported(), (Lists{{"https://a.test/one.zip", "https://a.test/two.zip"}, {"https://a.test/three.zip"}}));
}

TEST_F(ClipboardWatchTest, APasswordManagersHintedTextIsNeverAskedFor) {
  const auto app = start();
  listen(app);
  const auto log = own("https://a.test/secret.zip", true);
  copy_with_xclip("https://a.test/after.zip");
  ASSERT_TRUE(wait_reports(1));
  EXPECT_EQ(reported(), (Lists{{"https://a.test/after.zip"}}));
  EXPECT_EQ(read_file(log), "ready\n") << "no request for the text or the hint";
}

}  // namespace
}  // namespace nuvex::app::gtk
