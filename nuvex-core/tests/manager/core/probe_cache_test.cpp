/*
 * Checks how long remembered video probes stay usable and which one leaves when the cache is full.
 * The first tests call the cache functions on a plain map and pass the time in, so no clock is
 * involved. The later ones go through a Core whose steady clock is moved by hand, where an entry
 * passes from fresh to merely recent to gone, and where probe_video consults the cache before it
 * needs a tool.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/probe_cache/probe_entries.hpp"
#include "nuvex-core/manager/probe_cache/video_probe_cache.hpp"
#include "nuvex-video/records/request_context.hpp"
#include "support/core_fixture.hpp"

namespace nuvex::core::manager::core {
namespace {

using namespace std::chrono_literals;
using Instant = concurrency::Clock::time_point;
using probe_cache::drop_stale_probes;
using probe_cache::probe_age;
using probe_cache::ProbeCache;
using probe_cache::ProbeCacheEntry;
using probe_cache::store_probe;

const Instant kStart = Instant(std::chrono::hours(100));

json::Value probe_titled(std::string title) { return json::Value(json::Object{{"title", json::Value(std::move(title))}}); }

// Joins the keys in the map's own order, which is key order and not the order of storing: "new"
// comes before "younger" though it was stored last.
std::string keys_of(const ProbeCache& cache) {
  std::string keys;
  for (const auto& [url, entry] : cache) keys += (keys.empty() ? "" : ",") + url;
  return keys;
}

TEST(ProbeCache, AStoreDropsWhatIsHalfAnHourOld) {
  ProbeCache cache;
  store_probe(cache, "old", probe_titled("old"), kStart);
  store_probe(cache, "younger", probe_titled("younger"), kStart + 1s);
  // Storing also clears out old entries, measured against the time of the new one: "old" is then
  // 1800 s of age and goes, "younger" is 1799 s and stays.
  store_probe(cache, "new", probe_titled("new"), kStart + 1800s);
  EXPECT_EQ(keys_of(cache), "new,younger") << "1800 s is old enough, 1799 s is not";
  drop_stale_probes(cache, kStart + 1801s);
  EXPECT_EQ(keys_of(cache), "new");
}

TEST(ProbeCache, HoldsSixteenPagesAndLetsTheOldestGo) {
  ProbeCache cache;
  // The times repeat after eight entries, so p0 and p8 both carry kStart, p1 and p9 one second
  // more, and so on. This sets up the tie that the next store has to break.
  for (int i = 0; i < 16; ++i) store_probe(cache, "p" + std::to_string(i), probe_titled("v1"), kStart + std::chrono::seconds(i % 8));
  // p0 and p8 share the oldest time: the first in key order goes.
  store_probe(cache, "q", probe_titled("q"), kStart + 100s);
  EXPECT_EQ(cache.size(), 16U);
  EXPECT_FALSE(cache.contains("p0"));
  EXPECT_TRUE(cache.contains("p8"));
  // A page already held is replaced without pushing another out.
  store_probe(cache, "p8", probe_titled("v2"), kStart + 101s);
  EXPECT_EQ(cache.size(), 16U);
  EXPECT_EQ(json::to_text(cache.at("p8").value), R"({"title":"v2"})");
  EXPECT_TRUE(cache.contains("p1"));
}

TEST(ProbeCache, AnEntryFromTheFutureIsAgeZero) {
  const ProbeCacheEntry entry{kStart + 5s, json::Value()};
  // The entry lies 5 s ahead of the given time; its age is held at zero instead of going negative.
  EXPECT_EQ(probe_age(entry, kStart), 0s);
  EXPECT_EQ(probe_age(entry, kStart + 7s), 2s);
}

// A Core whose monotonic clock the test moves.
struct ClockedCore {
  testing::CoreHome home = testing::CoreHome::make();
  concurrency::ManualClock& clock = testing::lasting_clock();  // outlives the Core and its tasks
  std::shared_ptr<Core> core;

  // Start failures are thrown, as GoogleTest's fatal assertions cannot be used in a constructor.
  ClockedCore() {
    CoreOptions options = home.options();
    options.steady_clock = &clock;
    auto started = start_core(options);
    if (!started) throw std::runtime_error(started.error());
    core = *started;
  }
};

TEST(CoreProbeCache, AProbeIsFreshForTenMinutesOfTheCoresClockAndKeptForHalfAnHour) {
  ClockedCore c;
  c.core->probe_cache().remember("https://v.test/watch?v=1", probe_titled("Talk"));
  // The advances add up to 599, 600, 1799 and 1800 s. cached() answers up to 599 s and recent() up
  // to 1799 s; at exactly 600 and 1800 s each has stopped.
  c.clock.advance(599s);
  ASSERT_TRUE(c.core->probe_cache().cached("https://v.test/watch?v=1"));
  EXPECT_EQ(json::to_text(*c.core->probe_cache().cached("https://v.test/watch?v=1")), R"({"title":"Talk"})");
  EXPECT_FALSE(c.core->probe_cache().cached("https://v.test/watch?v=1 ")) << "the address is the key exactly as given";
  c.clock.advance(1s);
  EXPECT_FALSE(c.core->probe_cache().cached("https://v.test/watch?v=1"));
  EXPECT_TRUE(c.core->probe_cache().recent("https://v.test/watch?v=1")) << "stale, not yet dropped";
  c.clock.advance(1199s);
  EXPECT_TRUE(c.core->probe_cache().recent("https://v.test/watch?v=1"));
  c.clock.advance(1s);
  EXPECT_FALSE(c.core->probe_cache().recent("https://v.test/watch?v=1"));
}

TEST(CoreProbeCache, AProbeIsAnsweredFromTheCacheAndOtherwiseFails) {
  ClockedCore c;
  c.core->probe_cache().remember("https://v.test/a", probe_titled("A"));
  auto cached = c.core->probe_video("https://v.test/a", {});
  ASSERT_TRUE(cached) << cached.error();
  EXPECT_EQ(json::to_text(*cached), R"({"title":"A"})");
  // The same call for an address not remembered has to run the tool, so its error shows that the
  // first answer came from the cache.
  auto unknown = c.core->probe_video("https://v.test/b", {});
  ASSERT_FALSE(unknown);
  // No tool is there and the installs reach no host.
  EXPECT_TRUE(unknown.error().starts_with("yt-dlp: ")) << unknown.error();
  EXPECT_FALSE(c.core->probe_cache().cached("https://v.test/b")) << "a failure is never cached";
}

}  // namespace
}  // namespace nuvex::core::manager::core
