#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/store/store.hpp"
#include "support/core_fixture.hpp"

namespace nuvex::core::manager::core {
namespace {

using store::DownloadItem;
using testing::CoreHome;

// Two threads change one item, interleaved, while a third writes its row as a checkpoint does;
// after each round the stored row is the item in memory (a copy written late would leave an
// older state in the store).
TEST(WriteOrder, TheStoredRowFollowsTheLastChange) {
  CoreHome home = CoreHome::make();
  auto core = home.start_with({testing::plain_item("a", home.dir.path())});
  store::Store reader = home.open_store();
  constexpr int kRounds = 10;
  constexpr int kChanges = 100;
  for (int round = 0; round < kRounds; ++round) {
    std::atomic<bool> done{false};
    std::thread sizes([&] {
      for (int i = 0; i < kChanges; ++i) {
        detail::members(*core).set_probe_result("a", "https://example.test/a",
                                                static_cast<std::uint64_t>(round * kChanges + i), true);
      }
    });
    std::thread names([&] {
      for (int i = 0; i < kChanges; ++i) detail::members(*core).set_item_file_name("a", "name-" + std::to_string(i));
    });
    std::thread checkpoint([&] {
      while (!done.load()) (void)detail::members(*core).write_item_row("a");
    });
    sizes.join();
    names.join();
    done.store(true);
    checkpoint.join();
    auto rows = reader.load_downloads();
    ASSERT_TRUE(rows && rows->size() == 1);
    DownloadItem row = rows->front();
    DownloadItem memory = *core->item("a");
    row.relay_compatible = memory.relay_compatible;
    ASSERT_EQ(row, memory) << "round " << round;
  }
}

}  // namespace
}  // namespace nuvex::core::manager::core
