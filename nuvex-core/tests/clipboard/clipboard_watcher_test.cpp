#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/platform/clipboard_source.hpp"
#include "nuvex-core/clipboard/clipboard_watcher.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "support/core_fixture.hpp"

namespace nuvex::core::clipboard {
namespace {

using manager::core::ClipboardStop;
using manager::core::Core;
using manager::core::CoreEvent;
using manager::core::CoreOptions;
using manager::core::testing::CoreHome;
using manager::core::testing::drain;
using platform::FakeClipboardSource;

// Only a hang reaches it.
constexpr auto kBound = std::chrono::seconds(30);

// The watchers' pause in a test: the watcher waits in it until the test lets one poll run, so
// the test knows that a poll has been handled once the watcher is back.
class PollGate {
 public:
  void pause() {
    std::unique_lock lock(mutex_);
    ++entered_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_ >= entered_ || open_; });
  }

  // Lets the watcher make one poll and waits until it is back in its pause (or has ended).
  bool poll() {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, kBound, [&] { return entered_ > released_ || ended_; })) return false;
    if (ended_) return false;
    const int target = entered_ + 1;
    released_ = entered_;
    changed_.notify_all();
    return changed_.wait_for(lock, kBound, [&] { return entered_ >= target || ended_; }) && !ended_;
  }

  // Waits until the watcher is in its pause: it has read the clipboard as it found it.
  bool paused() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kBound, [&] { return entered_ > released_ && !ended_; });
  }

  // Lets every pause go from now on and waits until the watcher has ended.
  bool open_and_wait_end() {
    std::unique_lock lock(mutex_);
    open_ = true;
    changed_.notify_all();
    return changed_.wait_for(lock, kBound, [&] { return ended_; });
  }

  bool ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
  }

  void mark_ended() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  }

 private:
  mutable std::mutex mutex_;  // "poll gate lock"
  std::condition_variable changed_;
  int entered_ = 0;
  int released_ = 0;
  bool open_ = false;
  bool ended_ = false;
};

// Told when the watcher lets go of its pause, which it does only as it ends.
class EndMark {
 public:
  explicit EndMark(std::shared_ptr<PollGate> gate) : gate_(std::move(gate)) {}
  EndMark(const EndMark&) = delete;
  EndMark& operator=(const EndMark&) = delete;
  ~EndMark() { gate_->mark_ended(); }

 private:
  std::shared_ptr<PollGate> gate_;
};

ClipboardPause gated(std::shared_ptr<PollGate> gate) {
  auto mark = std::make_shared<EndMark>(gate);
  return [gate, mark](std::stop_token) { gate->pause(); };
}

// A Core whose clipboard watchers read one fake clipboard; each watcher has its own gate.
struct Watched {
  CoreHome home = CoreHome::make();
  std::shared_ptr<FakeClipboardSource> clipboard = std::make_shared<FakeClipboardSource>();
  std::vector<std::shared_ptr<PollGate>> gates;
  std::vector<ClipboardStop> stops;
  std::shared_ptr<Core> core;
  std::optional<concurrency::BroadcastReceiver<CoreEvent>> events;

  void start() {
    CoreOptions options = home.options();
    options.watch_clipboard = true;
    options.clipboard_watcher = [this](std::weak_ptr<Core> core) {
      gates.push_back(std::make_shared<PollGate>());
      auto stop = spawn_clipboard_watcher({.source = clipboard, .settings_from = core, .events_to = core,
                                           .pause = gated(gates.back())});
      stops.push_back(stop ? *stop : nullptr);
      return stop;
    };
    auto started = manager::core::start_core(std::move(options));
    ASSERT_TRUE(started.has_value()) << started.error();
    core = *started;
    home.ends.watch(*core);
    events.emplace(core->subscribe());
    ASSERT_TRUE(gates.back()->paused());
  }

  ~Watched() {
    for (std::size_t i = 0; i < stops.size(); ++i) {
      if (stops[i]) stops[i]->request_stop();
      EXPECT_TRUE(gates[i]->open_and_wait_end());
    }
  }

  // Copies the text and lets the watcher look; the links it reported (none: no event).
  std::vector<std::vector<std::string>> copy(FakeClipboardSource::Content content) {
    clipboard->set(std::move(content));
    EXPECT_TRUE(gates.back()->poll());
    return reported();
  }
  std::vector<std::vector<std::string>> copy_text(std::string text) { return copy({.text = std::move(text), .formats = {}}); }

  std::vector<std::vector<std::string>> reported() {
    std::vector<std::vector<std::string>> lists;
    for (CoreEvent& e : drain(*events)) {
      if (auto* urls = std::get_if<manager::core::event::ClipboardUrls>(&e)) lists.push_back(urls->urls);
    }
    return lists;
  }

  void set(const char* patch) { ASSERT_TRUE(core->update_settings(*json::parse(patch)).has_value()); }
};

using Lists = std::vector<std::vector<std::string>>;
const std::string kZip = "https://a.test/a.zip";
const std::string kExe = "https://a.test/setup.exe";

TEST(ClipboardWatcher, ReportsNewTextsOnly) {
  Watched w;
  w.clipboard->set_text(kZip);
  w.start();
  EXPECT_TRUE(w.gates.back()->poll());
  EXPECT_EQ(w.reported(), Lists{}) << "what was there at the start";
  EXPECT_EQ(w.copy_text(kZip), Lists{}) << "the same text copied again";
  EXPECT_EQ(w.copy_text(kExe + " " + kZip), (Lists{{kExe, kZip}}));
  EXPECT_EQ(w.copy_text("no links here"), Lists{});
  EXPECT_EQ(w.copy_text(kZip), (Lists{{kZip}}));
}

TEST(ClipboardWatcher, NeverReadsExcludedContent) {
  Watched w;
  w.start();
  const std::size_t at_start = w.clipboard->text_reads();
  for (const char* format : {"ExcludeClipboardContentFromMonitorProcessing", "x-kde-passwordManagerHint"}) {
    EXPECT_EQ(w.copy({.text = kZip, .formats = {"text/plain", format}}), Lists{}) << format;
  }
  EXPECT_EQ(w.clipboard->text_reads(), at_start);
  EXPECT_EQ(w.copy({.text = kZip, .formats = {"text/plain"}}), (Lists{{kZip}}));
}

TEST(ClipboardWatcher, AFailedReadIsTriedAgain) {
  Watched w;
  w.start();
  EXPECT_EQ(w.copy({.text = std::nullopt, .formats = {}}), Lists{});
  const std::size_t reads = w.clipboard->text_reads();
  EXPECT_TRUE(w.gates.back()->poll());
  EXPECT_GT(w.clipboard->text_reads(), reads) << "the same change is read at the next poll";
}

TEST(ClipboardWatcher, MonitorOffRemembersWithoutReporting) {
  Watched w;
  w.start();
  w.set(R"({"clipboard":{"monitor":false}})");
  EXPECT_EQ(w.copy_text(kZip), Lists{});
  w.set(R"({"clipboard":{"monitor":true}})");
  EXPECT_TRUE(w.gates.back()->poll());
  EXPECT_EQ(w.reported(), Lists{});
  EXPECT_EQ(w.copy_text(kZip), Lists{}) << "the text copied while off is the last text";
  EXPECT_EQ(w.copy_text(kExe), (Lists{{kExe}}));
}

TEST(ClipboardWatcher, EmptyExtensionListLeavesMagnets) {
  Watched w;
  w.start();
  w.set(R"({"capture":{"extensions":[]}})");
  EXPECT_EQ(w.copy_text(kZip + " magnet:?xt=urn:btih:abc"), (Lists{{"magnet:?xt=urn:btih:abc"}}));
}

TEST(ClipboardWatcher, UnknownSequenceFallsBackToTheText) {
  Watched w;
  w.clipboard->set_sequence_unknown(true);
  w.clipboard->set_text(kZip);
  w.start();
  const std::size_t reads = w.clipboard->text_reads();
  EXPECT_TRUE(w.gates.back()->poll());
  EXPECT_GT(w.clipboard->text_reads(), reads) << "no number to compare: the text is read";
  EXPECT_EQ(w.reported(), Lists{});
  EXPECT_EQ(w.copy_text(kExe), (Lists{{kExe}}));
  EXPECT_EQ(w.copy_text(kExe), Lists{});
}

TEST(ClipboardWatcher, UnchangedSequenceReadsNothing) {
  Watched w;
  w.start();
  const std::size_t reads = w.clipboard->text_reads();
  EXPECT_TRUE(w.gates.back()->poll());
  EXPECT_TRUE(w.gates.back()->poll());
  EXPECT_EQ(w.clipboard->text_reads(), reads);
}

// A second start stops the first watcher (the Core's own tests); the first then ends at
// its next wake-up and reports nothing more.
TEST(ClipboardWatcher, AStopRequestEndsTheWatcherAtItsNextWakeUp) {
  Watched w;
  w.start();
  w.stops[0]->request_stop();
  w.clipboard->set_text(kZip);
  EXPECT_FALSE(w.gates[0]->poll()) << "it ends instead of coming back";
  EXPECT_TRUE(w.gates[0]->ended());
  EXPECT_EQ(w.reported(), Lists{});
}

TEST(ClipboardWatcher, ReportsNothingOnceTheCoreIsGone) {
  Watched w;
  w.start();
  std::weak_ptr<Core> gone = w.core;
  auto events = std::move(*w.events);
  w.events.reset();
  ASSERT_TRUE(manager::core::testing::let_core_end(w.core));
  w.clipboard->set_text(kZip);
  EXPECT_TRUE(w.gates.back()->poll());
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(w.clipboard->text_reads(), 2u) << "the change is still read";
}

TEST(ClipboardPause, EndsOnAStopRequest) {
  std::stop_source stop;
  stop.request_stop();
  pause_between_polls(stop.get_token());  // returns at once; a hang would time the test out
  SUCCEED();
}

}  // namespace
}  // namespace nuvex::core::clipboard
