#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_end.hpp"
#include "support/core_fixture.hpp"
#include "testing/fake_tools/fake_tool.hpp"
#include "testing/fixtures/eventually.hpp"

// A Core whose start task still holds it when the test lets go ends on that task's thread. When
// the process ends meanwhile, the process waits for that end, so the Core never runs on into the
// destroyed statics of the exit (a clock, the log: "pure virtual method called").
namespace nuvex::core::manager::core {
namespace {

using testing::CoreHome;

// A yt-dlp on the Core's PATH whose version probe, which the tools check at start runs, waits
// until the gate (a FIFO) is opened.
struct HeldYtdlp {
  std::filesystem::path folder;
  std::filesystem::path gate = folder / "gate";
  std::filesystem::path log = folder / "starts";

  static HeldYtdlp in(const std::filesystem::path& folder) {
    HeldYtdlp held{folder};
    if (::mkfifo(held.gate.c_str(), 0600) != 0) std::abort();
    if (!nuvex::testing::fake_tools::write_fake_tool(
            folder / "yt-dlp", {.out = "2025.11.12\n", .start_log = held.log, .gate = held.gate}))
      std::abort();
    return held;
  }
  bool wait_entered() const {
    return nuvex::testing::fixtures::eventually(
        [&] { return nuvex::testing::fake_tools::starts(log) == 1; }, std::chrono::seconds(30));
  }
  void open() const {
    const int fd = ::open(gate.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    (void)!::write(fd, "\n", 1);
    ::close(fd);
  }
};

HeldYtdlp* held_tools = nullptr;
std::optional<CoreEnd>* held_core_end = nullptr;

void open_the_tools() { held_tools->open(); }

void look_at_the_core() {
  const char* line = (*held_core_end)->ended() ? "core ended\n" : "core works\n";
  (void)!::write(STDERR_FILENO, line, 11);
}

TEST(CoreEndDeathTest, ACoreHeldByItsStartTaskWhenTheProcessEndsEndsWholeBeforeTheStaticsGo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit(look_at_the_core);  // first, so it runs last
        held_core_end = new std::optional<CoreEnd>();
        auto* home = new CoreHome(CoreHome::make());  // its folder stays: the Core works in it to its end
        held_tools = new HeldYtdlp(HeldYtdlp::in(home->path_folder()));
        auto core = start_core(home->options());
        if (!core || !held_tools->wait_entered()) std::abort();
        held_core_end->emplace((*core)->end());
        core->reset();  // the tools check holds the Core now
        std::atexit(open_the_tools);  // after the Core's tasks have started, so it runs before the wait
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "core ended");
}

}  // namespace
}  // namespace nuvex::core::manager::core
