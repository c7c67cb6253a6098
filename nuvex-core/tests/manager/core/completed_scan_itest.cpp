/*
 * Follows a completed download through the antivirus scan to the event that ends it. The fixture
 * stores the scanner settings, starts a Core and hands it the job's end through its internal
 * sender, so nothing is downloaded. The tests then look at the events seen, the item's status and
 * the log: a threat fails the item, while a scan that cannot run leaves it completed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/job_finished.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::write_text_file;
using store::DownloadStatus;
using testing::CoreHome;

// A completed job's file goes to the configured scanner before its item is completed.
class CompletedScan : public ::testing::Test {
 protected:
  // Starts the Core with sounds on and a custom scanner, then sends the end of a download whose
  // file holds `bytes`; the events up to the first of type `end`.
  std::vector<CoreEvent> finish(const std::string& command, const std::string& args, const std::string& bytes,
                                std::string_view end, std::vector<store::DownloadItem> others = {}) {
    // Stored before the Core starts, so it comes up with the scanner already set.
    testing::store_settings(home, [&](settings::Settings& s) {
      s.sounds.enabled = true;
      s.antivirus.enabled = true;
      s.antivirus.kind = settings::AntivirusKind::custom;
      s.antivirus.command = command;
      s.antivirus.args = args;
    });
    // The space in the name matters: if the path were split there, the scanner would get two
    // arguments and not find the file.
    file = home.dir.path() / "dl" / "down load.bin";
    fs::create_directories(file.parent_path());
    EXPECT_TRUE(write_text_file(file, bytes));
    others.insert(others.begin(), testing::plain_item("a", file.parent_path()));
    core = home.start_with(std::move(others));
    // Subscribed before the send, because a listener gets no events from before its subscription
    // and could miss the end it waits for.
    auto listener = core->subscribe();
    EXPECT_TRUE(detail::members(*core).finished_sender().send(
        JobFinished{"a", job_end::Completed{file, bytes.size()}, std::nullopt}));
    std::vector<CoreEvent> seen;
    EXPECT_TRUE(testing::wait_for_event(listener, end, seen)) << end;
    return seen;
  }

  // Members are destroyed in reverse order, so the fixture lets go of the Core before the home
  // whose folder it works in.
  CoreHome home = CoreHome::make();
  fs::path file;
  std::shared_ptr<Core> core;
};

TEST_F(CompletedScan, ARealClamscanThreatFailsTheItemWithItsLineAndNoSound) {
  const fs::path clamscan = "/usr/bin/clamscan";
  if (!fs::exists(clamscan)) GTEST_SKIP() << "clamscan is not installed (package clamav)";
  const fs::path signatures = home.dir.path() / "vandu-test.ndb";
  // Name:any file type:any offset:hex of "vandu-test-threat-marker".
  ASSERT_TRUE(write_text_file(signatures, "Vandu.Test.Marker:0:*:76616e64752d746573742d7468726561742d6d61726b6572\n"));

  // With -d, clamscan loads the signatures from this file, so the result does not depend on a
  // virus database being installed.
  std::vector<CoreEvent> seen = finish(clamscan.string(), "--no-summary -d \"" + signatures.string() + "\" {file}",
                                       "some bytes vandu-test-threat-marker more bytes", "failed");

  auto item = core->item("a");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->status, DownloadStatus::failed);
  // clamscan itself adds UNOFFICIAL to the name of a signature that does not come from the
  // official database.
  EXPECT_EQ(item->error, "Antivirus: threat detected\n" + file.string() + ": Vandu.Test.Marker.UNOFFICIAL FOUND");
  const auto types = testing::types_of(seen);
  // Sounds are switched on in the fixture, so a missing playSound comes from the failure and not
  // from the settings. The list ends at the failed event, and a later sound would not be seen
  // here.
  EXPECT_EQ(std::find(types.begin(), types.end(), "playSound"), types.end());
}

TEST_F(CompletedScan, AScannerThatCannotRunLeavesTheItemCompletedAndIsLogged) {
  log::CapturedLog log;
  // Nothing is created at this path, so the scanner cannot be launched.
  finish((home.dir.path() / "no-such-scanner").string(), "{file}", "payload", "completed");
  auto item = core->item("a");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->status, DownloadStatus::completed);
  EXPECT_FALSE(item->error);
  EXPECT_TRUE(log.contains("antivirus scan failed"));
}

// Scanning on and no scanner to run: the user is told once a run, not once a file.
TEST_F(CompletedScan, AScanThatDidNotRunIsToldOnceARun) {
  const auto notices = [](const std::vector<CoreEvent>& seen) {
    std::vector<event::Notify> found;
    for (const CoreEvent& e : seen) {
      if (const auto* n = std::get_if<event::Notify>(&e)) found.push_back(*n);
    }
    return found;
  };
  const fs::path dl = home.dir.path() / "dl";
  // Item b has to be in the store when the Core starts, since the second completion below names
  // it.
  const auto first = notices(finish("", "{file}", "payload", "completed", {testing::plain_item("b", dl)}));
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].title, "Antivirus scan did not run");
  EXPECT_EQ(first[0].body, "No antivirus scanner found. Downloads are completed without a scan until the scanner in "
                           "Settings \u2192 Security runs.");

  const fs::path other = dl / "second.bin";
  ASSERT_TRUE(write_text_file(other, "more"));
  // A fresh listener holds nothing from the first download, so a notice found in it could only
  // belong to the second.
  auto listener = core->subscribe();
  ASSERT_TRUE(detail::members(*core).finished_sender().send(JobFinished{"b", job_end::Completed{other, 4}, std::nullopt}));
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(testing::wait_for_event(listener, "completed", seen));
  EXPECT_TRUE(notices(seen).empty());
  EXPECT_EQ(core->item("b")->status, DownloadStatus::completed);
}

}  // namespace
}  // namespace nuvex::core::manager::core
