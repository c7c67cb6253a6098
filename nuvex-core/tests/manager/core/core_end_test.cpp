#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_end.hpp"
#include "support/core_fixture.hpp"

// A Core whose start task still holds it when the test lets go ends on that task's thread. When
// the process ends meanwhile, the process waits for that end, so the Core never runs on into the
// destroyed statics of the exit (a clock, the log: "pure virtual method called").
namespace nuvex::core::manager::core {
namespace {

using testing::CoreHome;

// Video tools whose status the tools check asks for waits until the gate opens.
class HeldVideoTools final : public VideoTools {
 public:
  std::vector<ToolStatus> status() override {
    std::unique_lock lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return opened_; });
    return {{"yt-dlp", {}}, {"ffmpeg", {}}, {"ffprobe", {}}, {"deno", {}}};
  }
  bool wait_entered() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return entered_; });
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      opened_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool opened_ = false;
};

std::shared_ptr<HeldVideoTools>* held_tools = nullptr;
std::optional<CoreEnd>* held_core_end = nullptr;

void open_the_tools() { (*held_tools)->open(); }

void look_at_the_core() {
  const char* line = (*held_core_end)->ended() ? "core ended\n" : "core works\n";
  (void)!::write(STDERR_FILENO, line, 11);
}

TEST(CoreEndDeathTest, ACoreHeldByItsStartTaskWhenTheProcessEndsEndsWholeBeforeTheStaticsGo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit(look_at_the_core);  // first, so it runs last
        held_tools = new std::shared_ptr<HeldVideoTools>(std::make_shared<HeldVideoTools>());
        held_core_end = new std::optional<CoreEnd>();
        auto* home = new CoreHome(CoreHome::make());  // its folder stays: the Core works in it to its end
        CoreOptions options = home->options();
        options.video_tools = [](const std::filesystem::path&) { return *held_tools; };
        auto core = start_core(options);
        if (!core || !(*held_tools)->wait_entered()) std::abort();
        held_core_end->emplace((*core)->end());
        core->reset();  // the tools check holds the Core now
        std::atexit(open_the_tools);  // after the Core's tasks have started, so it runs before the wait
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "core ended");
}

}  // namespace
}  // namespace nuvex::core::manager::core
