/*
 * Exercises the parts of the engine that callers share across threads: config snapshots, the write
 * budget that follows config updates, and the TLS configuration built on first use. Each test
 * creates its own engine and passes in the TLS build as a function, so builds can be counted, held
 * up or made to fail. The threaded tests wait on a latch or on the semaphore's waiter count
 * instead of sleeping, and join their threads before reading the results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-engine/core/engine.hpp"

namespace nuvex::engine::core {
namespace {
// A stand-in for the TLS configuration the HTTP source builds: the engine only keeps and hands out
// the pointer, so an aliasing pointer to another object serves (it is never dereferenced).
Engine::TlsConfigPtr fake_tls(const std::shared_ptr<int>& owner) {
  return Engine::TlsConfigPtr(owner, reinterpret_cast<const http::TlsClientConfig*>(owner.get()));
}

// For tests that never ask for client settings. If one did, it would get an error instead of a
// pointer.
Engine::TlsBuild no_tls() {
  return [] { return std::expected<Engine::TlsConfigPtr, std::string>(std::unexpected(std::string("unused"))); };
}

TEST(Engine, ShrinkWithUnitsHeldFinishesOnALaterUpdate) {
  auto engine = Engine::create(EngineConfig{}, no_tls());
  auto& budget = *engine->write_budget();
  EXPECT_EQ(budget.recorded(), 64 * MiB);
  // Holding 10 of the 64 MiB leaves 54 MiB free, which is all that the shrink below can take away
  // at once.
  auto queued = budget.acquire(10 * MiB, {});
  ASSERT_TRUE(queued);

  EngineConfig small;
  small.write_buffer_budget = 4 * MiB;
  engine->update_config(small);
  EXPECT_EQ(budget.recorded(), 10 * MiB);  // 54 MiB removed, 6 MiB above the new budget
  EXPECT_EQ(budget.available(), 0u);
  EXPECT_EQ(engine->config()->write_buffer_budget, 4 * MiB);

  queued->release();
  // All 10 MiB come back as available: releasing does not finish the shrink by itself.
  EXPECT_EQ(budget.available(), 10 * MiB);
  // The same config again: now that the units are free, the 6 MiB still above the budget can go,
  // and 10 - 6 = 4 MiB remain.
  engine->update_config(small);
  EXPECT_EQ(budget.recorded(), 4 * MiB);
  EXPECT_EQ(budget.available(), 4 * MiB);

  EngineConfig large;
  large.write_buffer_budget = 128 * MiB;
  engine->update_config(large);
  EXPECT_EQ(budget.recorded(), 128 * MiB);
  EXPECT_EQ(budget.available(), 128 * MiB);
}

TEST(Engine, GrowingTheBudgetWakesAWaitingWriter) {
  EngineConfig config;
  config.write_buffer_budget = 4 * MiB;
  auto engine = Engine::create(config, no_tls());
  // Takes the whole budget and keeps it until the test ends, so the writer's 2 MiB can come only
  // from the growth.
  auto held = engine->write_budget()->acquire(4 * MiB, {});
  std::jthread writer([&] { EXPECT_TRUE(engine->write_budget()->acquire(2 * MiB, {})); });
  while (engine->write_budget()->semaphore()->waiters() == 0) std::this_thread::yield();
  // Grows by exactly the 2 MiB the writer waits for.
  config.write_buffer_budget = 6 * MiB;
  engine->update_config(config);
  // Returns only once the writer has its units; without the wake-up the test would hang here.
  writer.join();
}

TEST(Engine, SnapshotsStayAndUpdatesAreNormalisedAndReachTheHostLimits) {
  auto engine = Engine::create(EngineConfig{}, no_tls());
  // Taken before the update; it must still show the old maximum of 32 afterwards.
  auto before = engine->config();
  EngineConfig next;
  next.max_connections = 200;
  next.part_suffix = "";
  next.per_host_limit = 2;
  engine->update_config(next);
  EXPECT_EQ(before->max_connections, 32);
  EXPECT_EQ(engine->config()->max_connections, 64);
  EXPECT_EQ(engine->config()->part_suffix, ".vandupart");
  EXPECT_EQ(engine->host_limits()->limit_for("a.test"), 2u);
  EXPECT_EQ(engine->connections_for(0), 8);
  // The cap follows the updated maximum: 200 was normalised to 64, so 100 is cut to 64.
  EXPECT_EQ(engine->connections_for(100), 64);
  EXPECT_EQ(engine->request_sizes(8 * MiB), (RequestSizes{4 * MiB, 8 * MiB}));
  EXPECT_EQ(engine->global_limiter()->limit(), 0u);
}

TEST(Engine, ConcurrentFirstCallersBuildTheTlsConfigurationOnce) {
  auto owner = std::make_shared<int>(1);
  std::atomic<int> builds{0};
  constexpr int kCallers = 8;
  // Counts arriving callers, not builds. Each one counts down just before it asks for the
  // settings.
  std::latch started(kCallers);
  auto engine = Engine::create(EngineConfig{}, [&]() -> std::expected<Engine::TlsConfigPtr, std::string> {
    ++builds;
    started.wait();  // every caller has arrived before the build ends
    return fake_tls(owner);
  });
  std::vector<Engine::TlsConfigPtr> got(kCallers);
  {
    // Leaving this scope destroys the jthreads, which joins them, so the checks below read
    // finished results.
    std::vector<std::jthread> callers;
    for (int i = 0; i < kCallers; ++i) {
      callers.emplace_back([&, i] {
        started.count_down();
        auto settings = engine->client_settings();
        ASSERT_TRUE(settings);
        // Each thread writes only its own slot, so the vector needs no lock.
        got[i] = *settings;
      });
    }
  }
  EXPECT_EQ(builds.load(), 1);
  for (const auto& p : got) EXPECT_EQ(p.get(), got[0].get());
}

// The engine keeps the failure: the second call must return the same error while the build count
// stays at 1.
TEST(Engine, FailedTlsBuildIsRepeatedWithoutRebuilding) {
  int builds = 0;
  auto engine = Engine::create(EngineConfig{}, [&]() -> std::expected<Engine::TlsConfigPtr, std::string> {
    ++builds;
    return std::unexpected(std::string("no TLS 1.3 support"));
  });
  for (int i = 0; i < 2; ++i) {
    auto settings = engine->client_settings();
    ASSERT_FALSE(settings);
    EXPECT_EQ(settings.error(), records::EngineError::network("TLS setup failed: no TLS 1.3 support"));
  }
  EXPECT_EQ(builds, 1);
}

TEST(Engine, ConcurrentReadersAndUpdatesAgree) {
  auto engine = Engine::create(EngineConfig{}, no_tls());
  std::atomic<bool> done{false};
  std::jthread reader([&] {
    while (!done) {
      auto c = engine->config();
      // Each snapshot must hold one of the two budgets ever set, never a mix or a value in
      // between.
      EXPECT_TRUE(c->write_buffer_budget == 64 * MiB || c->write_buffer_budget == 8 * MiB);
    }
  });
  std::vector<std::jthread> updaters;
  for (int t = 0; t < 2; ++t) {
    updaters.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        EngineConfig c;
        // The two updaters run in opposite phase: at i = 0 one sets 64 MiB and the other 8 MiB.
        c.write_buffer_budget = ((i + t) % 2) ? 8 * MiB : 64 * MiB;
        engine->update_config(c);
      }
    });
  }
  // Joins both updaters first; only then is the reader told to stop, so it reads throughout the
  // updates.
  updaters.clear();
  done = true;
  reader.join();
  // No units are held, so every shrink could finish at once. Budget and config must therefore
  // agree, whichever update came last.
  EXPECT_EQ(engine->write_budget()->recorded(), engine->config()->write_buffer_budget);
  EXPECT_EQ(engine->write_budget()->available(), engine->config()->write_buffer_budget);
}

}  // namespace
}  // namespace nuvex::engine::core
