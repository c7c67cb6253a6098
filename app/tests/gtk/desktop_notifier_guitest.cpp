/*
 * Sends core events through the shell's reactions into the desktop notifier and reads from a stub
 * notification server what came over the bus. One test follows a single failure to its printed
 * line, another checks the escaping alone, and the last counts the events a page gets while the
 * server never answers. The tests that use the stub wait for its "ready" line before they make the
 * notifier, because the stub prints it once it owns the bus name.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <deque>
#include <string>
#include <thread>

#include "app/gtk/desktop_notifier.hpp"
#include "app/host/page_events.hpp"
#include "app/shell/core_event_forwarder.hpp"
#include "app/shell/core_event_reactions.hpp"
#include "app/tests/shell/support/reaction_fakes.hpp"
#include "nuvex-base/concurrency/broadcast.hpp"
#include "support/main_loop.hpp"
#include "support/notification_stub.hpp"

namespace nuvex::app::gtk {
namespace {

namespace mc = core::manager::core;
namespace ev = core::manager::core::event;
using testing::NotificationStub;
using testing::spin_until;

// `services` points at the fakes in this same object, so it must stay where it was built, and the
// notifier passed in must outlive it. `calls` stands first because both fakes are constructed with
// it.
struct Reactions {
  shell::testing::Calls calls;
  shell::testing::FakeShellCore core{calls};
  shell::testing::FakeWindows windows{calls};
  shell::ReactionServices services;
  explicit Reactions(host::Notifier& notifier) {
    services.core = &core;
    services.windows = &windows;
    services.notifier = &notifier;
  }
};

core::store::DownloadItem failed(std::string file, std::string error) {
  core::store::DownloadItem item;
  item.id = "i1";
  item.status = core::store::DownloadStatus::failed;
  item.file_name = std::move(file);
  item.error = std::move(error);
  return item;
}

// A server that reads bodies as markup gets the file name's "<b>" escaped.
TEST(DesktopNotifier, AFailureIsOneNotifyWithItsBodyEscapedForMarkup) {
  NotificationStub stub(false);
  ASSERT_EQ(stub.next_line(), "ready");
  DesktopNotifier notifier;
  Reactions r(notifier);
  shell::ReactionState state;
  shell::on_core_event(r.services, ev::Failed{failed("a<b>&.bin", "HTTP 500")}, state);
  // The body is the file name, a line feed and the error. The stub prints that line feed as a
  // backslash and an n, hence the doubled backslash.
  EXPECT_EQ(stub.next_line(), "notify\tDownload failed\ta&lt;b&gt;&amp;.bin\\nHTTP 500");
}

TEST(NotificationBody, IsEscapedOnlyForMarkupServers) {
  EXPECT_EQ(notification_body("<i>x</i> & y", true), "&lt;i&gt;x&lt;/i&gt; &amp; y");
  EXPECT_EQ(notification_body("<i>x</i> & y", false), "<i>x</i> & y");
}

// The main thread of this test: whoever posts runs the work at once.
class InlineMain final : public host::MainThread {
 public:
  bool on_main() const override { return true; }
  void run_on_main(std::function<void()> work) override { work(); }
};

// A server that never answers holds up only the notifier's own thread: every event still reaches
// the page, in order.
TEST(DesktopNotifier, AServerThatNeverAnswersDelaysNoEvent) {
  NotificationStub stub(true);
  ASSERT_EQ(stub.next_line(), "ready");
  InlineMain main;
  host::PageEvents pages(main);
  std::mutex mutex;
  std::condition_variable changed;
  int seen = 0;
  pages.add_page("main", [&](const std::string&, const std::shared_ptr<const std::string>&) {
    // InlineMain runs work on the posting thread, so this runs on the forwarder's thread while the
    // test thread waits on `seen`.
    std::lock_guard lock(mutex);
    ++seen;
    changed.notify_all();
  });
  {
    DesktopNotifier notifier;
    Reactions r(notifier);
    auto [sender, receiver] = concurrency::make_broadcast<mc::CoreEvent>(256);
    std::jthread forwarder([&, rx = std::move(receiver)]() mutable {
      shell::forward_core_events(pages, {}, std::move(rx), shell::core_event_reactions(r.services));
    });
    sender.send(ev::Failed{failed("first.bin", "")});
    for (int n = 0; n < 100; ++n) sender.send(ev::Notify{"n", std::to_string(n)});
    {
      std::unique_lock lock(mutex);
      // One Failed and 100 Notify events make 101. The wait ends as soon as the count is reached;
      // the minute only bounds a failing run.
      EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return seen == 101; })) << seen;
    }
    { auto closing = std::move(sender); }
    // The block above has destroyed the sender, which is what lets the forwarder's loop end; with
    // the sender still alive this join would not return.
    forwarder.join();
    stub.stop();  // the waiting call fails now, so the notifier's thread can end
  }
  EXPECT_EQ(seen, 101);
}

}  // namespace
}  // namespace nuvex::app::gtk
