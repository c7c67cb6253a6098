/*
 * Drives a Core against a local HTTP server to check how a ZIP is listed, and single entries
 * saved, before the archive is downloaded. In the fixture tests the server replies from a script,
 * and start() serves the archive, starts the Core, subscribes to its events and adds a capture. A
 * listing reads the end of the archive and is then kept with its capture, and extraction works
 * from that kept listing. Tests that interrupt a request run it on a second thread, wait until the
 * server has stalled, and act before releasing it. Results are compared as short text codes, and
 * the output folder is checked for leftovers. The last test repeats the plain path against nginx.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/log/filter.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/record.hpp"
#include "nuvex-core/manager/capture/capture_decision.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/core/zip_entry_view.hpp"
#include "nuvex-core/manager/peek/peek_error.hpp"
#include "nuvex-core/manager/peek/zip_listing.hpp"
#include "support/core_fixture.hpp"
#include "support/raw_zip.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/gtest_fixture.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::core::manager::peek {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;
using capture::NewDownload;
using core::CoreEvent;
using core::testing::CoreHome;
using nuvex::testing::http_server::ByteRange;
using nuvex::testing::http_server::Content;
using nuvex::testing::http_server::Reply;
using nuvex::testing::http_server::ScriptedServer;
using nuvex::testing::http_server::ScriptedServerTest;
using nuvex::testing::launchers::Nginx;
using test::RawEntry;
using test::raw_zip;

constexpr std::uint64_t MiB = 1024 * 1024;

// The messages logged while it is installed, with their levels.
class LogLines final : public log::Sink {
 public:
  void write(const log::Record& record) override {
    // The lock is needed because calls into the Core also run on std::async threads, so a line can
    // be logged while the test thread searches.
    std::lock_guard lock(mutex_);
    lines_.push_back({record.level, record.message});
  }
  bool has(log::Level level, std::string_view part) const {
    std::lock_guard lock(mutex_);
    for (const auto& [l, line] : lines_) {
      // Matches a part of the message at exactly this level, so a test can name the fixed start of
      // a line and leave out what varies after it.
      if (l == level && line.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<log::Level, std::string>> lines_;
};

struct InstalledLog {
  // The default member initializer runs before the constructor body, so the sink exists by the
  // time add_sink gets it. The shared pointer is kept so that the destructor can remove that same
  // sink.
  std::shared_ptr<LogLines> lines = std::make_shared<LogLines>();
  InstalledLog() {
    log::set_filter(*log::Filter::parse("info"));
    log::add_sink(lines);
  }
  ~InstalledLog() { log::remove_sink(lines); }
};

std::string error_text(PeekError e) { return std::string(peek_error_text(e)); }

// Folds a listing and an extraction, whose success types differ, into one comparable string. Every
// failure code starts with "zip:", so "ok" cannot be mistaken for one.
template <typename T>
std::string outcome_text(const std::expected<T, PeekError>& outcome) {
  return outcome ? std::string("ok") : error_text(outcome.error());
}

std::vector<fs::path> files_in(const fs::path& dir) {
  std::vector<fs::path> names;
  // With an error code a folder that does not exist gives an empty list instead of an exception.
  // Tests of refused entries rely on this, as their output folder may never have been created.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename());
  // Directory order is unspecified, so the names are sorted before they are compared with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_file(const fs::path& path) {
  // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
  // string, so compare against content that is not empty.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A Core (on a manual clock) with one pending capture of the server's archive, its probe given.
class Peek : public ScriptedServerTest {
 protected:
  // An empty probed means that the size is unknown, which makes the listing ask for it first.
  // Content carries extras such as an ETag; its bytes are always replaced by the archive. A failed
  // ASSERT here leaves only this helper, not the test that called it.
  void start(std::string archive, std::optional<std::uint64_t> probed, Content content = {}) {
    archive_ = std::move(archive);
    content.bytes = std::make_shared<const std::string>(archive_);
    server().serve("/a.zip", std::move(content));
    core::CoreOptions options = home_.options();
    // Handing over the manual clock means timeouts and progress pacing move only when a test
    // advances it.
    options.steady_clock = &clock_;
    auto started = core::start_core(std::move(options));
    ASSERT_TRUE(started) << started.error();
    core_ = std::move(*started);
    home_.ends.watch(*core_);
    // Subscribed before the capture is added, so events about the capture cannot come too early to
    // be seen.
    listener_.emplace(core_->subscribe());
    id_ = add_capture(probed);
  }

  // The facts are claimed, not measured: total may be wrong on purpose, and accepts_ranges stays
  // true even where the server is scripted to ignore ranges. The url of the addition is
  // overwritten; its cookies, headers and login pass through.
  std::string add_capture(std::optional<std::uint64_t> probed, NewDownload addition = {}) {
    addition.url = server().url("/a.zip");
    jobs::ProbeFacts facts{.total = probed,
                           .final_url = server().url("/a.zip"),
                           .file_name = "a.zip",
                           .content_type = "application/zip",
                           .accepts_ranges = true};
    return core_->add_url(std::move(addition), nuvex::core::capture::CaptureSource::manual, capture::ProbeOutcome(facts))
        .id;
  }

  // Lists the archive.
  std::vector<core::ZipEntryView> listed() {
    auto views = core_->zip_contents(id_);
    // A failed listing is recorded but does not stop the test; the caller then gets an empty list.
    EXPECT_TRUE(views) << outcome_text(views);
    return views.value_or(std::vector<core::ZipEntryView>{});
  }

  // The requests for the archive so far.
  std::size_t sent() { return server().requests_for("/a.zip").size(); }
  // Replies for the archive's next requests (the server counts a path's requests from its start).
  void script_next(std::vector<Reply> replies, Reply then = {}) {
    // Requests already sent are padded with plain replies, so the new ones line up with what comes
    // next. With 3 requests sent and 2 replies given, the script has 5 places: requests 3 and 4
    // (from 0) get the given replies, and from request 5 on "then" applies. Call it while no
    // request is about to be sent, or the count is off.
    std::vector<Reply> all(sent());
    all.insert(all.end(), replies.begin(), replies.end());
    server().script("/a.zip", std::move(all), std::move(then));
  }

  std::vector<CoreEvent> progress_events() {
    std::vector<CoreEvent> out;
    for (CoreEvent& e : core::testing::drain(*listener_)) {
      // Other events that were waiting are dropped here, so do not call this where a test still
      // needs them.
      if (core::event_type(e) == "zipProgress") out.push_back(std::move(e));
    }
    return out;
  }

  fs::path folder() const { return home_.dir.path() / "out"; }

  // Members are destroyed in reverse order: the listener and the Core handle go before the home
  // whose options the Core was started with.
  CoreHome home_ = CoreHome::make();
  // Held by reference, so the clock does not end with the fixture. Tests move it by amounts and do
  // not rely on the time it shows.
  concurrency::ManualClock& clock_ = core::testing::lasting_clock();
  std::shared_ptr<core::Core> core_;
  std::optional<concurrency::BroadcastReceiver<CoreEvent>> listener_;
  std::string archive_;
  std::string id_;
};

// --- Listing ---------------------------------------------------------------------------------

TEST_F(Peek, ASecondListingIsAnsweredFromTheKeptOneWithoutARequest) {
  InstalledLog log;
  start(raw_zip({{"docs/", "", 0}, {"docs/a.txt", "alpha", 8}, {"b.txt", "beta", 0}}), std::nullopt);
  const std::size_t before = server().request_count();
  auto first = core_->zip_contents(id_);
  ASSERT_TRUE(first) << outcome_text(first);
  auto requests = server().requests_for("/a.zip");
  // At least the read that learns the size and one for the tail.
  ASSERT_GE(requests.size(), 2U);
  EXPECT_EQ(requests[0].range, (ByteRange{0, 0}));  // the unprobed size costs one 1-byte read
  EXPECT_EQ(first->size(), 2U);
  // The index counts the whole directory: "docs/" holds 0 and is left out of the views, so the
  // first file is 1. That is also why the log tells of 3 entries where 2 are returned.
  EXPECT_EQ((*first)[0].index, 1U);
  EXPECT_EQ((*first)[0].path, "docs/a.txt");
  EXPECT_EQ((*first)[1].index, 2U);
  EXPECT_TRUE(log.lines->has(log::Level::info, "listed a ZIP before downloading it: 3 entries"));

  const std::size_t after_first = server().request_count();
  EXPECT_GT(after_first, before);
  auto second = core_->zip_contents(id_);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *first);
  // Equal contents alone could come from listing again; the unchanged request count shows that the
  // kept listing answered.
  EXPECT_EQ(server().request_count(), after_first);
}

TEST_F(Peek, UnknownOrDismissedCapturesAreCancelled) {
  start(raw_zip({{"a.txt", "a"}}), 0);
  EXPECT_EQ(outcome_text(core_->zip_contents("no-such-capture")), "zip:cancelled");
  EXPECT_EQ(outcome_text(core_->extract_zip_file("no-such-capture", 0, folder())), "zip:cancelled");

  script_next({Reply::no_answer()});
  // The size is known here, so the first request is already the tail, and that is the one left
  // without an answer.
  const std::string id = add_capture(archive_.size());
  auto listing = std::async(std::launch::async, [&] { return core_->zip_contents(id); });
  // Cancelling before the request has arrived would test a different case. The result is then
  // collected before the stall is released, so it is the cancel that ends the listing and not a
  // late answer.
  ASSERT_TRUE(server().wait_for_stalls(1));
  core_->cancel_capture(id);
  EXPECT_EQ(outcome_text(listing.get()), "zip:cancelled");
  server().release_stalls();
}

TEST_F(Peek, ServerAnswersGiveTheirCodesAndNothingIsKept) {
  start(raw_zip({{"a.txt", "a"}}), std::nullopt);
  const std::optional<std::uint64_t> probed = archive_.size();
  // The probed column chooses which request meets the reply: with a known size it is the tail,
  // without one the 1-byte read that asks for the size.
  const struct {
    std::optional<std::uint64_t> probed;
    Reply reply;
    std::string_view code;
  } rows[] = {
      {probed, Reply().ignore_range(), "zip:noRanges"},  // the whole file for the tail
      {std::nullopt, Reply().header("Content-Range", "bytes 0-0/*"), "zip:noRanges"},  // no total
      {probed, Reply::with_status(401), "zip:protected"},
      {probed, Reply::with_status(403), "zip:protected"},
      {std::nullopt, Reply::with_status(407), "zip:protected"},
      {probed, Reply::with_status(500), "zip:server"},
  };
  for (const auto& row : rows) {
    // A new capture for each row, so no row can be answered from a listing kept by another.
    const std::string id = add_capture(row.probed);
    script_next({}, row.reply);  // every later request too: a 500 is tried again
    EXPECT_EQ(outcome_text(core_->zip_contents(id)), row.code) << row.code;
    // value() holds a null pointer: the capture is still known, but a failed listing has left
    // nothing with it.
    EXPECT_EQ(core_->capture_zip_listing(id).value(), nullptr);
  }
  script_next({});
}

TEST_F(Peek, AFileThatChangesBetweenReadsIsChanged) {
  start(raw_zip({{"a.txt", "a"}}), std::nullopt, std::move(Content{}).with_etag("v1"));
  // The 1-byte read learns v1; the tail then comes with another tag.
  script_next({Reply(), Reply().header("ETag", "\"v2\"")});
  // The size came from one version of the file and the tail from another, so offsets in that tail
  // cannot be trusted to fit; the listing is given up instead of mixing the two.
  EXPECT_EQ(outcome_text(core_->zip_contents(id_)), "zip:changed");
}

TEST_F(Peek, AProbedSizeThatDiffersFromTheServersIsListedOnceMore) {
  const std::string bytes = raw_zip({{"a.txt", "alpha"}, {"b.txt", "beta"}});
  // The first tail is asked for as if the file ended 1,000 bytes later than it does. The answer
  // carries the real total, so no 1-byte read is needed to correct it.
  start(bytes, bytes.size() + 1000);  // the probe said 1,000 bytes more
  auto views = core_->zip_contents(id_);
  ASSERT_TRUE(views) << outcome_text(views);
  EXPECT_EQ(views->size(), 2U);
  // One tail with the probed size, then one with the size the answer told.
  EXPECT_EQ(server().requests_for("/a.zip").size(), 2U);
}

TEST_F(Peek, AListingHeldPastThirtySecondsIsNetworkAndKeepsNothing) {
  start(raw_zip({{"a.txt", "a"}}), 0);
  const std::string id = add_capture(archive_.size());
  script_next({Reply::no_answer()});
  auto listing = std::async(std::launch::async, [&] { return core_->zip_contents(id); });
  ASSERT_TRUE(server().wait_for_stalls(1));
  // Waits for one more sleeper on the clock than the Core's standing tasks, which is the listing's
  // own time limit. If the clock moved before that wait began, the 30 seconds would count from the
  // later time and never run out.
  ASSERT_TRUE(clock_.wait_blocked(core::testing::kClockTasks + 1));
  clock_.advance(std::chrono::seconds(30));
  EXPECT_EQ(outcome_text(listing.get()), "zip:network");
  EXPECT_EQ(core_->capture_zip_listing(id).value(), nullptr);
  server().release_stalls();
  // Only one request was scripted to stay unanswered, so this one gets a plain reply.
  auto again = core_->zip_contents(id);  // the next request tries again
  EXPECT_TRUE(again) << outcome_text(again);
}

// --- Extraction ------------------------------------------------------------------------------

TEST_F(Peek, EntriesLandDirectlyInTheFolderUnderTheirLastName) {
  // The paths in the archive must not choose the place on disk: folders are cut off at "/" and at
  // "\", so "..\..\evil.exe" is saved as evil.exe in the folder itself. An empty name becomes
  // "download".
  start(raw_zip({{"docs/sub/report.pdf", "report", 8}, {"..\\..\\evil.exe", "evil", 0}, {"", "nameless", 0}}),
        std::nullopt);
  ASSERT_EQ(listed().size(), 3U);
  const struct {
    std::uint32_t index;
    std::string_view name;
    std::string_view bytes;
  } rows[] = {{0, "report.pdf", "report"}, {1, "evil.exe", "evil"}, {2, "download", "nameless"}};
  for (const auto& row : rows) {
    auto saved = core_->extract_zip_file(id_, row.index, folder());
    ASSERT_TRUE(saved) << outcome_text(saved);
    EXPECT_EQ(*saved, folder() / row.name);
    EXPECT_EQ(read_file(*saved), row.bytes);
  }
  // The full list also shows that no part file stayed behind.
  EXPECT_EQ(files_in(folder()), (std::vector<fs::path>{"download", "evil.exe", "report.pdf"}));
}

TEST_F(Peek, ATakenNameOrItsPartFileGivesTheNextNumber) {
  start(raw_zip({{"docs/report.pdf", "new", 0}}), std::nullopt);
  listed();
  // In the second round report.pdf itself is free and only its part file is taken. The number
  // still goes up, because the part file of a name must be free as well.
  for (const char* taken : {"report.pdf", "report.pdf.vandupart"}) {
    const fs::path dir = folder() / taken;
    fs::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so "old" is on disk before the
    // extraction looks for a free name.
    std::ofstream(dir / taken) << "old";
    auto saved = core_->extract_zip_file(id_, 0, dir);
    ASSERT_TRUE(saved) << outcome_text(saved);
    EXPECT_EQ(*saved, dir / "report (1).pdf");
    EXPECT_EQ(read_file(dir / taken), "old");
  }
}

TEST_F(Peek, FoldersEncryptedOrUnknownMethodsAndIndexesPastTheEndAreUnsupported) {
  // In order: a folder, an entry with the encryption flag (bit 0), and two with methods other than
  // stored (0) and deflated (8). Index 4 is the first past the end, and 4294967295 the largest a
  // 32-bit index can hold.
  start(raw_zip({{"dir/", "", 0}, {"secret.txt", "s", 0, 1}, {"shrunk.bin", "x", 12}, {"aes.bin", "y", 99}}),
        std::nullopt);
  listed();
  const std::size_t before = sent();
  for (std::uint32_t index : {0U, 1U, 2U, 3U, 4U, 4294967295U}) {
    EXPECT_EQ(outcome_text(core_->extract_zip_file(id_, index, folder())), "zip:unsupported") << index;
  }
  // The kept listing is enough to refuse them, so a refusal costs no request.
  EXPECT_EQ(sent(), before);
  EXPECT_TRUE(files_in(folder()).empty());
}

TEST_F(Peek, AnEmptyStoredEntryIsSavedWithoutARequest) {
  start(raw_zip({{"empty.txt", "", 0}}), std::nullopt);
  listed();
  const std::size_t before = sent();
  auto saved = core_->extract_zip_file(id_, 0, folder());
  ASSERT_TRUE(saved) << outcome_text(saved);
  EXPECT_EQ(fs::file_size(*saved), 0U);
  // An entry of 0 bytes has nothing to read, and an HTTP byte range cannot name an empty span, so
  // the file is made without asking the server.
  EXPECT_EQ(sent(), before);
}

TEST_F(Peek, ANewerFetchOfTheSameEntryCancelsTheEarlierOne) {
  std::vector<RawEntry> entries;
  for (int i = 0; i < 5; ++i) entries.push_back({"f" + std::to_string(i) + ".txt", "x", 0});
  const std::string big = test::compressible_bytes(2 * MiB, 5);
  // Stored, not deflated, so the data on the wire is the full 2 MiB and a stall after 1,000 bytes
  // surely falls inside it.
  entries.push_back({"big.txt", big, 0});
  start(raw_zip(entries), std::nullopt);
  listed();
  // The first fetch's data stops after 1,000 bytes.
  script_next({Reply(), Reply().stall_after(1000)});
  auto first = std::async(std::launch::async, [&] { return core_->extract_zip_file(id_, 5, folder()); });
  // The first fetch has to be in its data before the second starts. The second's requests come
  // after the scripted ones and get plain replies.
  ASSERT_TRUE(server().wait_for_stalls(1));
  auto second = core_->extract_zip_file(id_, 5, folder());
  EXPECT_EQ(outcome_text(first.get()), "zip:cancelled");
  ASSERT_TRUE(second) << outcome_text(second);
  EXPECT_EQ(read_file(*second), big);
  // One file in all, so the cancelled fetch left nothing. The name is taken from the result, as
  // the test does not settle whether the second fetch gets a number.
  EXPECT_EQ(files_in(folder()), (std::vector<fs::path>{second->filename()}));
  server().release_stalls();
  core_->cancel_zip_file(id_, 5);  // nothing runs: nothing happens
  core_->cancel_zip_file("no-such-capture", 5);
}

TEST_F(Peek, StoppingConfirmingOrDismissingDuringAFetchCancelsItAndLeavesNoPartFile) {
  const std::string big = test::compressible_bytes(MiB, 9);
  start(raw_zip({{"big.txt", big, 0}}), std::nullopt);
  for (const char* how : {"stop", "confirm", "dismiss"}) {
    if (std::string_view(how) != "stop") {
      id_ = add_capture(std::nullopt);
      // Each way of ending needs a capture that is still pending, so the later rounds add their
      // own. Listing comes before script_next, since its requests would otherwise use up the
      // replies meant for the fetch.
      ASSERT_TRUE(core_->zip_contents(id_));
    } else {
      listed();
    }
    script_next({Reply(), Reply().stall_after(1000)});
    // A folder for each round, so a leftover is blamed on the right way of ending.
    auto fetch = std::async(std::launch::async, [&] { return core_->extract_zip_file(id_, 0, folder() / how); });
    ASSERT_TRUE(server().wait_for_stalls(1));
    if (std::string_view(how) == "stop") {
      core_->cancel_zip_file(id_, 0);
    } else if (std::string_view(how) == "confirm") {
      capture::CaptureDecision decision;
      decision.id = id_;
      // A different folder from the one checked below, so nothing the confirmed download writes
      // could be taken for a leftover of the fetch.
      decision.save_dir = home_.dir.path() / "confirmed";
      decision.mode = capture::start_mode::Later{};
      ASSERT_TRUE(core_->confirm_capture(decision));
    } else {
      core_->cancel_capture(id_);
    }
    EXPECT_EQ(outcome_text(fetch.get()), "zip:cancelled") << how;
    EXPECT_TRUE(files_in(folder() / how).empty()) << how;
    server().release_stalls();
  }
}

TEST_F(Peek, ChangedValidatorsAndABadChecksumKeepNoFile) {
  // bad.txt is stored with a checksum that does not match "bravo". This shows only after its data
  // has been read, so bytes already written have to be removed again.
  start(raw_zip({{"a.txt", "alpha", 8}, {"bad.txt", "bravo", 0, 0, 0x12345678}}), std::nullopt,
        std::move(Content{}).with_etag("v1"));
  listed();
  // Only one reply has the other tag. The fetch of a.txt meets it and stops; bad.txt then sees v1
  // again and can fail only by its checksum.
  script_next({Reply().header("ETag", "\"v2\"")});
  EXPECT_EQ(outcome_text(core_->extract_zip_file(id_, 0, folder())), "zip:changed");
  EXPECT_EQ(outcome_text(core_->extract_zip_file(id_, 1, folder())), "zip:damaged");
  EXPECT_TRUE(files_in(folder()).empty());
}

TEST_F(Peek, LocalHeadersThatDoNotHoldUpAreDamagedAndBytesThatAreNoArchiveAreNotZip) {
  std::string archive = raw_zip({{"a.txt", "alpha", 8}, {"b.txt", "bravo", 0}});
  const std::string signature("PK\x03\x04", 4);
  // The search starts at 1 to pass the first local header at 0 and find the one of b.txt.
  const std::size_t second = archive.find(signature, 1);
  ASSERT_NE(second, std::string::npos);
  archive[0] = 'X';                     // a.txt: no local header signature
  // Bytes 28 and 29 of a local header hold the length of the extra field, low byte first. The data
  // would start after the 30 fixed bytes, the 5 of the name and 65,535 more, far beyond this small
  // archive.
  archive[second + 28] = '\xff';        // b.txt: its extra field claims 65,535 bytes past the end
  archive[second + 29] = '\xff';
  start(archive, std::nullopt);
  ASSERT_EQ(listed().size(), 2U);  // the directory itself is sound
  // The listing reads only the directory at the end, so these faults come to light when an entry
  // is fetched and its local header is read.
  for (std::uint32_t index : {0U, 1U}) {
    EXPECT_EQ(outcome_text(core_->extract_zip_file(id_, index, folder())), "zip:damaged") << index;
  }
  EXPECT_TRUE(files_in(folder()).empty());

  // Replaces the archive with 4,096 bytes that hold no end record. A new capture is needed, as the
  // first one has a kept listing.
  server().serve("/a.zip", Content::of(std::string(4096, 'x')));
  EXPECT_EQ(outcome_text(core_->zip_contents(add_capture(std::nullopt))), "zip:notZip");
}

TEST_F(Peek, TheAntivirusKeepsACleanFileAndDeletesAThreat) {
  InstalledLog log;
  start(raw_zip({{"a.txt", "alpha", 8}}), std::nullopt);
  listed();
  // Switched on, with no scanner on the user's PATH: the file stays.
  ASSERT_TRUE(core_->update_settings(*json::parse(R"({"antivirus":{"enabled":true}})")));
  auto kept = core_->extract_zip_file(id_, 0, folder() / "kept");
  ASSERT_TRUE(kept) << outcome_text(kept);
  EXPECT_TRUE(fs::exists(*kept));

  const fs::path scanner = home_.dir.path() / "scanner.sh";
  // This script finds a threat in every file: it prints its first argument with FOUND and ends
  // with exit code 1.
  std::ofstream(scanner) << "#!/bin/sh\necho \"$1: Eicar FOUND\"\nexit 1\n";
  // A stream creates the file without the execute permission, and the scanner is started as a
  // program.
  fs::permissions(scanner, fs::perms::owner_all);
  ASSERT_TRUE(core_->update_settings(*json::parse(
      R"({"antivirus":{"enabled":true,"kind":"custom","command":")" + scanner.string() + R"(","args":"\"%1\""}})")));
  // A folder of its own, so the file kept by the first extraction does not hide whether this one
  // was deleted.
  EXPECT_EQ(outcome_text(core_->extract_zip_file(id_, 0, folder() / "threat")), "zip:threat");
  EXPECT_TRUE(files_in(folder() / "threat").empty());
  EXPECT_TRUE(log.lines->has(log::Level::warn, "antivirus: threat in a file from an archive: "));
}

TEST_F(Peek, ProgressIsToldOnlyOnceAQuarterSecondHasPassed) {
  const std::string big = test::compressible_bytes(3 * MiB, 3);
  start(raw_zip({{"big.txt", big, 8}}), std::nullopt);
  listed();
  // The clock stands still: a whole entry, many chunks, and no progress.
  ASSERT_TRUE(core_->extract_zip_file(id_, 0, folder() / "quick"));
  EXPECT_TRUE(progress_events().empty());

  // Half the data, a stall, 300 ms on the clock, then the rest: one event, whatever the chunks.
  const std::size_t half = archive_.size() / 2;
  script_next({Reply(), Reply().stall_after(half)});
  auto fetch = std::async(std::launch::async, [&] { return core_->extract_zip_file(id_, 0, folder() / "slow"); });
  // The clock is moved while the data is held back. Chunks handled after that are at 300 ms, past
  // the 250 ms limit, so the first of them is told; the clock then stands still, so no second
  // event falls due.
  ASSERT_TRUE(server().wait_for_stalls(1));
  clock_.advance(std::chrono::milliseconds(300));
  server().release_stalls();
  auto saved = fetch.get();
  ASSERT_TRUE(saved) << outcome_text(saved);
  const std::vector<CoreEvent> events = progress_events();
  ASSERT_EQ(events.size(), 1U);
  const auto& told = std::get<core::event::ZipProgress>(events[0]);
  EXPECT_EQ(told.capture_id, id_);
  EXPECT_EQ(told.index, 0U);
  // The total is the size of the unpacked entry, not the smaller number of deflated bytes that are
  // sent.
  EXPECT_EQ(told.total, big.size());
  EXPECT_GT(told.done, 0U);
  EXPECT_LE(told.done, big.size());
  EXPECT_EQ(read_file(*saved), big);
}

// --- The capture's credentials ---------------------------------------------------------------

// A capture's cookie, Authorization header and login, as a browser hands them over.
NewDownload with_credentials() {
  NewDownload addition;
  addition.cookies = "session=s1";
  addition.headers = {{"Authorization", "Bearer t1"}};
  addition.username = "user";
  addition.password = "pass";
  return addition;
}

TEST_F(Peek, TheCapturesCredentialsNeverReachTheHostARedirectLeadsTo) {
  const std::string bytes = raw_zip({{"a.txt", "alpha", 8}});
  start(bytes, bytes.size());
  auto started = ScriptedServer::start();
  ASSERT_TRUE(started) << started.error();
  // A reference into started, which therefore has to live until the end of the test.
  ScriptedServer& elsewhere = **started;
  elsewhere.serve("/moved.zip", Content::of(bytes));
  server().script("/a.zip", {}, Reply::redirect_to(elsewhere.url("/moved.zip")));
  const struct {
    Reply answer;  // the other host's, to every request
    std::string_view outcome;
  } rows[] = {
      {Reply(), "ok"},
      {Reply::challenge({"Basic realm=\"files\""}), "zip:protected"},  // asks for the login it never gets
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    elsewhere.script("/moved.zip", {}, rows[i].answer);
    // A new capture for each row, so the second cannot use the listing that the first one kept.
    const std::string id = add_capture(bytes.size(), with_credentials());
    // Listed first (the tail through the redirect), then the entry read from where it led.
    auto saved = core_->extract_zip_file(id, 0, folder() / std::to_string(i));
    EXPECT_EQ(outcome_text(saved), rows[i].outcome);
    if (saved) {
      EXPECT_EQ(read_file(*saved), "alpha");
    }
  }
  const auto at_home = server().requests_for("/a.zip");
  const auto away = elsewhere.requests_for("/moved.zip");
  // Without this the loop below could pass with no request to look at. The next check does the
  // same for the other host, as its count has to be the greater.
  ASSERT_FALSE(at_home.empty());
  // Reads after the first went to the other host directly, not through the redirect.
  EXPECT_GT(away.size(), at_home.size());
  for (const auto& request : at_home) {
    EXPECT_EQ(request.header("Cookie"), "session=s1");
    EXPECT_EQ(request.header("Authorization"), "Bearer t1");
  }
  for (const auto& request : away) {
    EXPECT_EQ(request.header("Cookie"), std::nullopt) << request.index;
    // A Basic login is sent in this same header, so the check covers the username and password as
    // well as the Bearer token.
    EXPECT_EQ(request.header("Authorization"), std::nullopt) << request.index;
  }
}

TEST_F(Peek, ANewProbeWithALoginDropsTheListingAndTheNextListingLogsIn) {
  const std::string bytes = raw_zip({{"a.txt", "alpha", 8}});
  start(bytes, bytes.size());
  listed();
  // From now on the server wants the login ("user:pass").
  script_next({}, Reply::challenge({"Basic realm=\"files\""}).unless_authorized("Basic dXNlcjpwYXNz"));
  (void)core::testing::drain(*listener_);
  // The listing was read without the login, so it is dropped as the call is made, before the new
  // probe has ended.
  core_->reprobe_capture(id_, "user", "pass");
  EXPECT_EQ(core_->capture_zip_listing(id_).value(), nullptr);
  std::vector<CoreEvent> seen;
  // The listing must wait for the probe to end. Older events were drained above, so this one
  // belongs to the new probe.
  ASSERT_TRUE(core::testing::wait_for_event(*listener_, "captureUpdated", seen));
  auto views = core_->zip_contents(id_);
  ASSERT_TRUE(views) << outcome_text(views);
  EXPECT_EQ(views->size(), 1U);

  // The listing, with the login it holds, goes with the capture.
  const std::weak_ptr<const ZipListing> kept = core_->capture_zip_listing(id_).value();
  // A weak pointer does not keep the listing alive. That it has not expired shows that the capture
  // holds it, and that it expires after the cancel shows that no other owner is left.
  ASSERT_FALSE(kept.expired());
  core_->cancel_capture(id_);
  EXPECT_TRUE(kept.expired());
}

// --- Against nginx ---------------------------------------------------------------------------

TEST(PeekFromNginx, ADeflatedEntryIsSavedWithItsDigest) {
  CoreHome home = CoreHome::make();
  auto root = fixtures::TempDir::create("nginx-root");
  ASSERT_TRUE(root);
  // Past the first 8 MiB, which are handed to the disk while the rest comes.
  const std::string big = test::compressible_bytes(9 * MiB, 11);
  std::ofstream(root->path() / "bundle.zip", std::ios::binary)
      << raw_zip({{"bundle/", "", 0}, {"bundle/data.txt", big, 8}, {"bundle/readme.txt", "hello", 0}});
  // The archive's stream is closed by now, so nginx serves the whole file. A machine without nginx
  // skips the test.
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = root->path(), .tls = false}));
  std::shared_ptr<core::Core> core = home.start_with({});
  NewDownload addition;
  addition.url = nginx.url("/bundle.zip");
  // No probe outcome is given here, unlike in the fixture, so the size has to come from nginx
  // itself.
  const std::string id = core->add_url(std::move(addition), nuvex::core::capture::CaptureSource::manual).id;
  auto views = core->zip_contents(id);
  ASSERT_TRUE(views) << outcome_text(views);
  ASSERT_EQ(views->size(), 2U);
  EXPECT_EQ((*views)[0].path, "bundle/data.txt");
  // The index is taken from the view and not from its position: "bundle/" is entry 0, so the first
  // view has index 1.
  auto saved = core->extract_zip_file(id, (*views)[0].index, home.dir.path() / "out");
  ASSERT_TRUE(saved) << outcome_text(saved);
  auto digest = fixtures::sha256_file_hex(*saved);
  ASSERT_TRUE(digest) << digest.error();
  EXPECT_EQ(*digest, fixtures::sha256_hex(big));
}

}  // namespace
}  // namespace nuvex::core::manager::peek
