#include <algorithm>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>

#include <stdexcept>
#include <thread>

#include "app/account/key_store.hpp"
#include "app/account/relay_provider.hpp"
#include "app/account/sealed_file.hpp"
#include "app/shell/main_window_start.hpp"
#include "app/shell/setup.hpp"
#include "app/shell/window_kind.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"
#include "nuvex-core/settings/stored_text.hpp"
#include "nuvex-core/store/store.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "support/fakes.hpp"
#include "support/reaction_fakes.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/release_host/published_tools.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::shell {
namespace {

namespace mc = core::manager::core;
using testing::FakeHost;
using testing::FakeWindow;
using testing::InlineTasks;

// A temporary home: a data folder whose stored settings the test chooses, and a state home.
struct ShellHome {
  nuvex::testing::fixtures::TempDir dir = nuvex::testing::fixtures::TempDir::create("shell").value();
  std::shared_ptr<const platform::DataProtection> protection =
      std::make_shared<platform::KeyFileProtection>(platform::KeyFileProtection::open(dir.path() / "key").value());
  platform::FakeEnvironment env = [this] {
    platform::FakeEnvironment e;
    e.set("XDG_STATE_HOME", (dir.path() / "state").string());
    return e;
  }();
  FakeHost host;
  InlineTasks tasks;
  ManagedState managed;
  QuitFlag flag;
  std::atomic<int> releases{0};
  std::atomic<int> core_shutdowns{0};

  mc::CoreOptions options() const {
    mc::CoreOptions o;
    o.data_dir = dir.path() / "data";
    o.download_dir = core::settings::fixed_download_dir(dir.path() / "downloads");
    o.protection = protection;
    // The start's tool installs reach no host: a closed port of 127.0.0.1.
    o.tool_sources = video::releases::with_release_host({}, "https://127.0.0.1:9", std::nullopt).value();
    return o;
  }

  void store_settings(const core::settings::Settings& settings) {
    std::filesystem::create_directories(dir.path() / "data");
    auto store = core::store::Store::open(dir.path() / "data" / "nuvex.db", protection);
    if (!store) throw std::runtime_error(store.error().message());
    if (!store->put_setting("settings", core::settings::to_stored_text(settings, *protection).value())) {
      throw std::runtime_error("settings not stored");
    }
  }

  core::settings::Settings defaults() const { return core::settings::Settings::defaults(options().download_dir); }

  ShellContext context() {
    ShellContext c;
    c.host = &host;
    c.tasks = &tasks;
    c.managed = &managed;
    c.env = &env;
    c.start_core = [this] { return mc::start_core(options()); };
    c.shutdown_core = [this](mc::Core&) { ++core_shutdowns; };
    c.schedule_main_window_release = [this] { ++releases; };
    c.show_check_delay = std::chrono::milliseconds(0);
    c.quit_flag = &flag;
    return c;
  }
};

// What the main page is sent, as "NAME PAYLOAD" lines, read from any thread.
struct MainPageEvents {
  explicit MainPageEvents(host::PageEvents& pages) {
    pages.add_page("main", [this](const std::string& name, const std::shared_ptr<const std::string>& payload) {
      std::lock_guard lock(mutex);
      lines.push_back(name + " " + *payload);
    });
  }
  std::vector<std::string> seen() const {
    std::lock_guard lock(mutex);
    return lines;
  }
  mutable std::mutex mutex;
  std::vector<std::string> lines;
};

TEST(SetupApp, StartsTheCoreMakesTheAccountAndLeavesTheWindowToTheCheck) {
  ShellHome home;
  auto settings = home.defaults();
  settings.video.auto_update = false;
  home.store_settings(settings);
  auto main = std::make_shared<FakeWindow>("main");
  home.host.windows.add(main);
  auto context = home.context();
  ASSERT_TRUE(setup_app(context, false).has_value());
  ASSERT_NE(home.managed.core(), nullptr);
  auto account = home.managed.account();
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(account->folder(), home.dir.path() / "state" / "Vandu" / "relay");
  EXPECT_EQ(account->device_id().size(), 32u);
  EXPECT_EQ(main->shows(), 1u) << "a page that never shows itself is shown by the check";
  EXPECT_EQ(home.releases.load(), 0);
  EXPECT_EQ(home.tasks.names, std::vector<std::string>{"main-window-check"}) << "no tool check with autoUpdate off";
}

// The session sealed in the account folder is read before anything reads the account, so the
// relay's account answers for that user from the start.
TEST(SetupApp, ReadsTheSealedSessionBeforeTheRelayGetsTheAccount) {
  ShellHome home;
  auto settings = home.defaults();
  settings.video.auto_update = false;
  home.store_settings(settings);
  home.host.windows.add(std::make_shared<FakeWindow>("main"));
  const auto state = home.dir.path() / "state";
  std::filesystem::create_directories(state / "Vandu" / "relay");
  auto key = platform::KeyFileProtection::open(state / "Vandu").value();
  ASSERT_TRUE(account::write_sealed_file(key, state / "Vandu" / "relay" / "session.bin",
                                         R"({"access":"a","refresh":"r","expires_at":1,"user_id":"u-7","email":null})")
                  .has_value());
  std::filesystem::create_directories(state / "Vandu" / "relay" / "keys");
  ASSERT_TRUE(account::write_sealed_file(key, account::key_file_path(state / "Vandu" / "relay", "relay-enabled"), "1")
                  .has_value());
  auto context = home.context();
  ASSERT_TRUE(setup_app(context, false).has_value());
  auto relay = account::relay_account(home.managed.account());
  EXPECT_EQ(relay->user_id(), "u-7");
  EXPECT_EQ(relay->email(), std::nullopt);
  // The program's relay got the account, and with it the stored switch.
  auto installed = engine::relay::Relay::global().account();
  ASSERT_NE(installed, nullptr);
  EXPECT_EQ(installed->user_id(), "u-7");
  EXPECT_TRUE(engine::relay::Relay::global().enabled());
}

// Asked to, setup runs the relay's service loop after giving the relay the account; the exit
// plan asks it to stop, and the end of its last holder joins it. (Signed out here: the loop reaches nothing.)
TEST(SetupApp, StartsTheRelaysLoopWhenAskedAndTheExitPlanStopsIt) {
  ShellHome home;
  auto settings = home.defaults();
  settings.video.auto_update = false;
  home.store_settings(settings);
  home.host.windows.add(std::make_shared<FakeWindow>("main"));
  auto context = home.context();
  EXPECT_FALSE(shutdown_plan(context).stop_relay) << "no loop before setup";
  context.start_relay_loop = true;
  ASSERT_TRUE(setup_app(context, false).has_value());
  ASSERT_NE(context.relay_loop, nullptr);
  ASSERT_NE(engine::relay::Relay::global().account(), nullptr);
  const ShutdownPlan plan = shutdown_plan(context);
  ASSERT_TRUE(plan.stop_relay);
  plan.stop_relay();  // the last of the plan and the context to go joins the stopped loop's thread
}

// With the pages' events, setup starts the forwarder on the Core it started: the Core's events
// reach every page as "core", also one sent while the program was still setting up (a browser's
// capture through the endpoint, which serves from the Core's start on).
TEST(SetupApp, StartsForwardingTheCoresEventsToThePages) {
  for (const bool during_start : {false, true}) {
    SCOPED_TRACE(during_start ? "sent during the start" : "sent after the setup");
    ShellHome home;
    host::PageEvents pages(home.host);
    MainPageEvents events(pages);
    auto context = home.context();
    context.pages = &pages;
    if (during_start) {
      context.start_core = [&home] {
        auto core = mc::start_core(home.options());
        if (core) (*core)->emit(mc::event::ShowMain{});
        return core;
      };
    }
    ASSERT_TRUE(setup_app(context, true).has_value());
    ASSERT_NE(context.forwarder, nullptr);
    if (!during_start) home.managed.core()->emit(mc::event::ShowMain{});
    // Among the start-up tool check's progress events.
    EXPECT_TRUE(nuvex::testing::fixtures::eventually([&] {
      const auto seen = events.seen();
      return std::ranges::find(seen, R"(core {"type":"showMain"})") != seen.end();
    }));
  }
}

TEST(SetupApp, TheHiddenStartCasesOfTheMainWindow) {
  struct Case {
    const char* name;
    bool background;
    bool start_minimized;
    bool hide_tray_icon;
    bool shown;
  } cases[] = {
      {"plain", false, false, false, true},
      {"--background", true, false, false, false},
      {"startMinimized", false, true, false, false},
      {"--background with hideTrayIcon", true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellHome home;
    auto settings = home.defaults();
    settings.general.start_minimized = c.start_minimized;
    settings.general.hide_tray_icon = c.hide_tray_icon;
    home.store_settings(settings);
    auto main = std::make_shared<FakeWindow>("main");
    home.host.windows.add(main);
    auto context = home.context();
    int restored = 0;
    context.restore_main_window_geometry = [&](host::AppWindow& window) { restored += window.label() == "main"; };
    ASSERT_TRUE(setup_app(context, c.background).has_value());
    EXPECT_EQ(restored, 1) << "the first main window gets its place and size, shown or hidden";
    EXPECT_EQ(main->shows(), c.shown ? 1u : 0u);
    EXPECT_EQ(home.releases.load(), c.shown ? 0 : 1) << "a hidden window's release is scheduled";
  }
}

TEST(SetupApp, ACoreThatCannotStartFailsTheBuildWithTheCause) {
  ShellHome home;
  ASSERT_TRUE(nuvex::testing::fixtures::write_text_file(home.dir.path() / "file", "x").has_value());
  auto context = home.context();
  context.start_core = [&] {
    auto o = home.options();
    o.data_dir = home.dir.path() / "file" / "data";
    return mc::start_core(o);
  };
  auto built = setup_app(context, false);
  ASSERT_FALSE(built.has_value());
  EXPECT_TRUE(built.error().starts_with("VANDU failed to start: create data dir: ")) << built.error();
  EXPECT_EQ(home.managed.core(), nullptr);
}

TEST(SetupApp, TheToolCheckAtStartLogsWhyTheToolsAreNotReady) {
  log::CapturedLog log;
  ShellHome home;
  home.store_settings(home.defaults());  // autoUpdate is on by default
  auto context = home.context();
  ASSERT_TRUE(setup_app(context, false).has_value());
  EXPECT_EQ(home.tasks.names, std::vector<std::string>{"ensure-tools"}) << "no main window, no check";
  // Every missing tool's install fails to reach the host; the run's joined text is logged.
  EXPECT_TRUE(log.contains("VANDU: video tools not ready: "));
  EXPECT_TRUE(log.contains(": HTTP error: ")) << "the install's own text";
}

// The start-up check installs from the release host, and every report reaches the pages before
// any command: yt-dlp's first. With autoUpdate off the host is never asked.
TEST(SetupApp, TheToolCheckAtStartSendsItsProgressToThePagesOnlyWithAutoUpdate) {
  for (const bool auto_update : {true, false}) {
    SCOPED_TRACE(auto_update ? "autoUpdate on" : "autoUpdate off");
    ShellHome home;
    auto host = nuvex::testing::release_host::ReleaseHost::start().value();
    const nuvex::testing::release_host::PublishedTools published{*host, home.dir.path() / "made"};
    published.ytdlp();
    auto settings = home.defaults();
    settings.video.auto_update = auto_update;
    home.store_settings(settings);
    host::PageEvents pages(home.host);
    MainPageEvents events(pages);
    auto context = home.context();
    context.pages = &pages;
    context.start_core = [&] {
      auto o = home.options();
      o.tool_sources = video::releases::with_release_host({}, host->base(), host->ca_file()).value();
      auto env = std::make_shared<platform::FakeEnvironment>();
      env->set("PATH", (home.dir.path() / "no-tools").string());
      o.user_environment = env;
      return mc::start_core(o);
    };
    ASSERT_TRUE(setup_app(context, true).has_value());
    if (!auto_update) {
      EXPECT_TRUE(host->requests().empty());
      continue;
    }
    EXPECT_TRUE(nuvex::testing::fixtures::eventually([&] { return !events.seen().empty(); }));
    EXPECT_EQ(events.seen().front(), R"(core {"type":"toolsProgress","payload":{"tool":"ytdlp","downloaded":0,"total":null}})");
    EXPECT_EQ(published.asked("yt-dlp_linux.zip"), 1u);
  }
}

// The registration runs once on a thread of its own, and setup returns while it still runs.
TEST(SetupApp, RegistersTheNativeHostOnAThreadOfItsOwnWithoutWaitingForIt) {
  ShellHome home;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  struct Run {
    std::thread::id thread;
    bool released_after_setup = false;  // false: setup waited for it (the wait ran out)
  };
  std::promise<Run> ran;
  std::future<Run> ran_on = ran.get_future();
  std::atomic<int> runs{0};
  auto context = home.context();
  context.register_native_host = [&, released] {
    ++runs;
    bool after = released.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    ran.set_value(Run{std::this_thread::get_id(), after});
  };
  ASSERT_TRUE(setup_app(context, false).has_value());
  release.set_value();
  ASSERT_EQ(ran_on.wait_for(std::chrono::seconds(120)), std::future_status::ready);
  Run run = ran_on.get();
  EXPECT_TRUE(run.released_after_setup) << "setup returned while the registration still ran";
  EXPECT_NE(run.thread, std::this_thread::get_id());
  EXPECT_EQ(runs.load(), 1);
}

TEST(OnWindowEvent, ClosingTheMainWindowHidesItToTheTrayOrQuits) {
  struct Case {
    const char* name;
    bool close_to_tray;
    bool tray_icon_hidden;  // hideTrayIcon
    bool panel_shows_tray;  // some panel shows tray icons
    bool hides;             // else quits
  } cases[] = {
      {"closeToTray on", true, false, true, true},
      {"closeToTray off", false, false, true, false},
      // Hidden with no tray icon to bring it back, the program would be out of reach.
      {"closeToTray on, no panel shows tray icons", true, false, false, false},
      {"closeToTray on, the tray icon hidden", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellHome home;
    auto settings = home.defaults();
    settings.general.close_to_tray = c.close_to_tray;
    settings.general.hide_tray_icon = c.tray_icon_hidden;
    settings.video.auto_update = false;
    home.store_settings(settings);
    auto main = std::make_shared<FakeWindow>("main", true);
    home.host.windows.add(main);
    auto context = home.context();
    ASSERT_TRUE(setup_app(context, false).has_value());
    context.tray_shown_somewhere = [&] { return c.panel_shows_tray; };
    EXPECT_EQ(on_window_event(context, {"main", WindowEventKind::CloseRequested}), CloseDecision::Refuse);
    if (c.hides) {
      EXPECT_EQ(main->count("hide"), 1u);
      EXPECT_EQ(home.releases.load(), 1);
      EXPECT_EQ(home.host.exit_count(), 0u);
      EXPECT_FALSE(home.flag.is_set());
    } else {
      EXPECT_EQ(main->count("hide"), 0u);
      EXPECT_EQ(home.host.wait_exit(), 0);
      EXPECT_EQ(home.core_shutdowns.load(), 1);
      EXPECT_EQ(on_window_event(context, {"main", WindowEventKind::CloseRequested}), CloseDecision::Close)
          << "while quitting the window closes at once";
    }
  }
}

TEST(OnWindowEvent, OtherWindowsAndOtherEventsAreLeftAlone) {
  ShellHome home;
  auto context = home.context();
  EXPECT_EQ(on_window_event(context, {"details-1", WindowEventKind::CloseRequested}), CloseDecision::Close);
  EXPECT_EQ(on_window_event(context, {"mini", WindowEventKind::ThemeChanged}), CloseDecision::Close);
  EXPECT_EQ(on_window_event(context, {"main", WindowEventKind::Other}), CloseDecision::Close);
  EXPECT_EQ(home.host.exit_count(), 0u);
}

TEST(CheckMainWindowShown, ShowsOnlyAWindowThatIsThereAndStillHiddenAfterTheDelay) {
  concurrency::ManualClock clock;
  auto hidden = std::make_shared<FakeWindow>("main");
  std::jthread check([&] { check_main_window_shown(hidden, clock, std::chrono::milliseconds(1500)); });
  ASSERT_TRUE(clock.wait_blocked(1));
  clock.advance(std::chrono::milliseconds(1499));
  EXPECT_EQ(hidden->shows(), 0u);
  clock.advance(std::chrono::milliseconds(1));
  check.join();
  EXPECT_EQ(hidden->shows(), 1u);

  auto visible = std::make_shared<FakeWindow>("main", true);
  check_main_window_shown(visible, clock, std::chrono::milliseconds(0));
  EXPECT_EQ(visible->shows(), 0u);
  auto gone = std::make_shared<FakeWindow>("main");
  gone->set_state([](FakeWindow::State& s) { s.fail_queries = true; });
  check_main_window_shown(gone, clock, std::chrono::milliseconds(0));
  EXPECT_EQ(gone->shows(), 0u);
}

// Setup hands the program's own links on last, then wires the later launches.
TEST(SetupApp, HandsTheLaunchLinksOnAndThenTheSecondLaunches) {
  ShellHome home;
  shell::testing::Calls calls;
  shell::testing::FakeWindows windows(calls);
  auto context = home.context();
  context.windows = &windows;
  context.launch_args = {"vandu", "--background", "magnet:?xt=1"};
  ShellContext* wired = nullptr;
  context.after_setup = [&](ShellContext& live) { wired = &live; };
  ASSERT_TRUE(setup_app(context, true).has_value());
  EXPECT_EQ(calls, (shell::testing::Calls{"open torrent-" + hex_text("magnet:?xt=1")}));
  ASSERT_EQ(wired, &context);
  calls.clear();
  second_launch(context, {"vandu"}, "/");
  EXPECT_EQ(calls, (shell::testing::Calls{"show_main"}));
}

}  // namespace
}  // namespace nuvex::app::shell
