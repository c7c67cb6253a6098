#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <thread>

#include "app/host/page_events.hpp"
#include "app/shell/core_event_forwarder.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"
#include "nuvex-core/settings/secrets.hpp"
#include "support/fakes.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::shell {
namespace {

namespace mc = core::manager::core;
using nuvex::testing::fixtures::eventually;
using nuvex::testing::fixtures::TempDir;

std::shared_ptr<mc::Core> start_test_core(const TempDir& dir) {
  auto key = platform::KeyFileProtection::open(dir.path() / "key");
  EXPECT_TRUE(key.has_value());
  mc::CoreOptions options;
  options.data_dir = dir.path() / "data";
  options.download_dir = core::settings::fixed_download_dir(dir.path() / "downloads");
  options.protection = std::make_shared<platform::KeyFileProtection>(std::move(*key));
  auto core = mc::start_core(std::move(options));
  EXPECT_TRUE(core.has_value()) << (core ? "" : core.error());
  return core ? *core : nullptr;
}

// What reached the pages, in order.
class RecordedPages {
 public:
  explicit RecordedPages(host::PageEvents& events) {
    events.add_page("main", [this](const std::string& name, const std::shared_ptr<const std::string>& payload) {
      std::lock_guard lock(mutex_);
      seen_.push_back(name + " " + *payload);
    });
  }
  std::vector<std::string> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> seen_;
};

mc::CoreEvent notice(int n) { return mc::event::Notify{"n", std::to_string(n)}; }

// A forwarder held up by its first reaction falls behind a four-slot channel: it says so once,
// sends the whole list as one itemsAdded (not reacted to), then goes on with what is still kept,
// and ends when the channel closes.
TEST(CoreEventForwarder, ALagSendsTheWholeListOnceAndTheChannelsEndEndsIt) {
  auto dir = TempDir::create("forwarder").value();
  auto core = start_test_core(dir);
  ASSERT_TRUE(core);
  ASSERT_EQ(core->import_list("http://127.0.0.1:9/a.bin\nhttp://127.0.0.1:9/b.bin\nhttp://127.0.0.1:9/c.bin\n"), 3U);
  std::vector<std::string> ids;
  for (const auto& item : core->bootstrap().items) ids.push_back(item.id);

  testing::FakeHost host;
  host::PageEvents events(host);
  RecordedPages pages(events);
  log::CapturedLog log;
  auto [sender, receiver] = concurrency::make_broadcast<mc::CoreEvent>(4);

  std::latch reacting(1);
  std::latch release(1);
  std::atomic<int> reactions{0};
  std::thread forwarder([&, rx = std::move(receiver)]() mutable {
    forward_core_events(events, core, std::move(rx), [&](const mc::CoreEvent&) {
      if (reactions++ == 0) {
        reacting.count_down();
        release.wait();
      }
    });
  });
  sender.send(notice(0));
  reacting.wait();
  for (int n = 1; n <= 10; ++n) sender.send(notice(n));
  release.count_down();
  { auto closing = std::move(sender); }  // the last sender goes: the channel closes
  forwarder.join();

  auto seen = pages.seen();
  ASSERT_EQ(seen.size(), 6U);  // the first, the list, the four still kept (7 to 10)
  EXPECT_EQ(seen[0], R"(core {"type":"notify","payload":{"title":"n","body":"0"}})");
  EXPECT_TRUE(seen[1].starts_with(R"(core {"type":"itemsAdded","payload":[)")) << seen[1];
  for (const auto& id : ids) EXPECT_NE(seen[1].find("\"id\":\"" + id + "\""), std::string::npos) << id;
  for (int n = 7; n <= 10; ++n) {
    EXPECT_EQ(seen[static_cast<std::size_t>(n - 5)],
              R"(core {"type":"notify","payload":{"title":"n","body":")" + std::to_string(n) + R"("}})");
  }
  EXPECT_EQ(reactions.load(), 5);
  int lag_lines = 0;
  for (const auto& record : log.sink().records()) {
    if (record.message == "the windows missed 6 events; sending them the list again") {
      ++lag_lines;
      EXPECT_EQ(record.target, "VANDU");
      EXPECT_EQ(record.level, log::Level::warn);
    }
  }
  EXPECT_EQ(lag_lines, 1);
}

// The forwarder of setup listens on the Core's own channel: an event the Core emits reaches the
// pages as "core", and dropping the Core ends the forwarder's thread.
// A Core whose events go to recorded pages through setup's forwarder.
struct ForwardedCore {
  TempDir dir = TempDir::create("forwarder").value();
  std::shared_ptr<mc::Core> core = start_test_core(dir);
  testing::FakeHost host;
  host::PageEvents events{host};
  RecordedPages pages{events};
  CoreEventForwarder forwarder{events, core};
};

TEST(CoreEventForwarder, ForwardsTheCoresEventsUntilTheCoreIsGone) {
  ForwardedCore f;
  ASSERT_TRUE(f.core);
  auto& [dir, core, host, events, pages, forwarder] = f;

  core->emit(mc::event::ShowMain{});
  ASSERT_TRUE(eventually([&] { return !pages.seen().empty(); }));
  EXPECT_EQ(pages.seen().front(), R"(core {"type":"showMain"})");
  core.reset();
  EXPECT_TRUE(eventually([&] { return forwarder.ended(); }, std::chrono::seconds(30)));
}

// The settings reach the pages with their secrets shown as set, never in clear.
TEST(CoreEventForwarder, SettingsChangedCarriesNoSecretInClear) {
  ForwardedCore f;
  ASSERT_TRUE(f.core);
  auto& [dir, core, host, events, pages, forwarder] = f;

  auto patch = json::parse(R"({"proxy":{"password":"pw-Q7x"},"huggingFace":{"token":"hf_T9secret"}})");
  ASSERT_TRUE(core->update_settings(*patch).has_value());
  ASSERT_TRUE(eventually([&] { return !pages.seen().empty(); }));
  const std::string seen = pages.seen().front();
  EXPECT_TRUE(seen.starts_with(R"(core {"type":"settingsChanged")")) << seen;
  EXPECT_EQ(seen.find("pw-Q7x"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("hf_T9secret"), std::string::npos) << seen;
  EXPECT_NE(seen.find(R"("password":"•)"), std::string::npos) << seen;
  EXPECT_EQ(core->settings().proxy.password, "pw-Q7x") << "the back end keeps it";
}

}  // namespace
}  // namespace nuvex::app::shell
