/*
 * Runs a whole Core through the capture flow, from an added address to a probed proposal and on to
 * finished downloads, and checks the events it broadcasts. The first tests fetch real files from
 * nginx; the later ones script the server's answers, so that a probe can be refused, redirected or
 * held. Tests subscribe before they act, then wait for a counted event and look at those gathered
 * up to it. For an event that must not come, they wait for a log line that marks the end of the
 * work and then drain the receiver. A held answer must be released or time out before the Core can
 * end.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/log/filter.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/record.hpp"
#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/gtest_fixture.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::core::manager::capture {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;
namespace rules = nuvex::core::capture;
using core::CoreEvent;
using core::testing::CoreHome;
using core::testing::wait_for_count;
using engine::records::DownloadKind;
using nuvex::testing::http_server::Content;
using nuvex::testing::http_server::Reply;
using nuvex::testing::http_server::ScriptedServerTest;
using nuvex::testing::launchers::Nginx;
using rules::CaptureSource;
using rules::PendingCapture;
using store::DownloadItem;
using store::DownloadStatus;
// The messages logged while it is installed.
class LogLines final : public log::Sink {
 public:
  // Takes the lock because a Core thread may log while the test thread searches in wait_for; the
  // notice after each line makes a waiter look again.
  void write(const log::Record& record) override {
    std::lock_guard lock(mutex_);
    lines_.push_back(record.message);
    changed_.notify_all();
  }
  // Whether a message holding `part` arrives within 10 s.
  bool wait_for(std::string_view part) {
    // The search goes over the lines kept since the sink was installed, so a message logged before
    // the call is found at once. Lines are not removed, so a second wait for the same text would
    // be met by the first message.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
      for (const std::string& line : lines_) {
        if (line.find(part) != std::string::npos) return true;
      }
      return false;
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

// Keeps the sink registered for its own lifetime and takes it out by the same pointer. The
// destructor leaves the filter as the constructor set it.
struct InstalledLog {
  std::shared_ptr<LogLines> lines = std::make_shared<LogLines>();
  InstalledLog() {
    log::set_filter(*log::Filter::parse("info"));
    log::add_sink(lines);
  }
  ~InstalledLog() { log::remove_sink(lines); }
};


// Adds the comparison itself, since true converts to 1: two matches among five events give 2.
std::size_t count_of(const std::vector<CoreEvent>& events, std::string_view type) {
  std::size_t n = 0;
  for (const CoreEvent& e : events) n += core::event_type(e) == type;
  return n;
}

// Gives null for an event of another type. The pointer reaches into the event, so it holds only
// while the vector that owns the event is neither cleared nor grown.
const PendingCapture* capture_in(const CoreEvent& event) {
  if (const auto* requested = std::get_if<core::event::CaptureRequested>(&event)) return &requested->capture;
  if (const auto* updated = std::get_if<core::event::CaptureUpdated>(&event)) return &updated->capture;
  return nullptr;
}

// Sets nothing but the address, so that name, category and folder in a test's capture are the
// Core's own work.
NewDownload addition_of(std::string url) {
  NewDownload addition;
  addition.url = std::move(url);
  return addition;
}

// --- Against nginx -------------------------------------------------------------------------------

struct NginxHome {
  // Members are destroyed in reverse order: the receiver first, then this handle on the Core, and
  // only then the Core's home and the folder nginx serves.
  fixtures::TempDir root = *fixtures::TempDir::create("nginx-root");
  CoreHome home = CoreHome::make();
  std::shared_ptr<core::Core> core;
  std::optional<concurrency::BroadcastReceiver<CoreEvent>> listener;

  // Subscribes right after the start, before a test adds anything, so that the captureRequested of
  // the first capture is not missed.
  void start() {
    core = home.start_with({});
    listener.emplace(core->subscribe());
  }
  // Asks the Core under its current settings, so that expectations follow the settings and not a
  // path written into the test.
  fs::path folder_of(std::string_view category) { return core->capture().category_folder(core->settings(), category); }
};

TEST(CaptureFromNginx, ProbedAnnouncedConfirmedAndDownloadedIntoTheChosenFolder) {
  NginxHome h;
  // 3 MiB and 17 bytes make 3,145,745 bytes, so the file does not end on a whole MiB.
  auto file = fixtures::write_content_file(h.root.path() / "notes.pdf", 3 * MiB + 17, 5);
  ASSERT_TRUE(file) << file.error();
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = h.root.path(), .tls = false}));
  h.start();

  PendingCapture created = h.core->add_url(addition_of(nginx.url("/notes.pdf")), CaptureSource::manual);
  std::vector<CoreEvent> seen;
  // The wait gathers the events before the counted one as well, which is why captureRequested is
  // found at index 0.
  ASSERT_TRUE(wait_for_count(*h.listener, "captureUpdated", 1, seen));
  ASSERT_EQ(core::testing::types_of(seen), (std::vector<std::string>{"captureRequested", "captureUpdated"}));
  const PendingCapture& requested = *capture_in(seen[0]);
  // The announced capture equals the returned one and is still probing: its name, category and
  // folder come from the address, before the server has said anything.
  EXPECT_EQ(requested, created);
  EXPECT_TRUE(requested.probing);
  EXPECT_EQ(requested.kind, DownloadKind::http);
  EXPECT_EQ(requested.file_name, "notes.pdf");
  EXPECT_EQ(requested.category, "documents");
  EXPECT_EQ(requested.save_dir, h.folder_of("documents"));
  EXPECT_FALSE(requested.exists);
  const PendingCapture& updated = *capture_in(seen[1]);
  EXPECT_FALSE(updated.probing);
  EXPECT_EQ(updated.size, file->size);
  EXPECT_EQ(updated.mime, "application/pdf");
  EXPECT_EQ(updated.final_url, nginx.url("/notes.pdf"));
  EXPECT_EQ(updated.resumable, true);
  EXPECT_EQ(updated.probe_error, std::nullopt);

  // Differs from the proposed documents folder and is not created by the test, so the checks below
  // show that the decision's folder wins and that the Core makes it.
  const fs::path chosen = h.home.dir.path() / "chosen";
  CaptureDecision decision;
  decision.id = created.id;
  decision.save_dir = chosen;
  auto item = h.core->confirm_capture(decision);
  ASSERT_TRUE(item) << item.error();
  // Empties the list so that the count below covers only what follows the confirmation. The
  // references requested and updated point into it and must not be used from here on.
  seen.clear();
  ASSERT_TRUE(wait_for_count(*h.listener, "completed", 1, seen));
  EXPECT_EQ(count_of(seen, "captureUpdated"), 0U);  // only the one before
  // Finds the first event of each sort. The row has to be announced before an update brings its
  // final address, or a listener would be told of a change to an item it does not know.
  std::optional<std::size_t> added;
  std::optional<std::size_t> final_address;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (!added && core::event_type(seen[i]) == "itemsAdded") added = i;
    const auto* update = std::get_if<core::event::ItemUpdated>(&seen[i]);
    if (!final_address && update && update->item.final_url == nginx.url("/notes.pdf")) final_address = i;
  }
  ASSERT_TRUE(added && final_address);
  EXPECT_LT(*added, *final_address);
  const DownloadItem done = *h.core->item(item->id);
  EXPECT_EQ(done.status, DownloadStatus::completed);
  EXPECT_EQ(done.save_dir, chosen);
  auto digest = fixtures::sha256_file_hex(chosen / "notes.pdf");
  ASSERT_TRUE(digest) << digest.error();
  EXPECT_EQ(*digest, file->sha256);
  // The first confirmation took the capture out, so the same decision finds nothing the second
  // time.
  EXPECT_EQ(h.core->confirm_capture(decision).error(), "capture expired");
}

TEST(CaptureFromNginx, ExistsWhenTheFileIsAlreadyInTheProposedFolder) {
  NginxHome h;
  ASSERT_TRUE(fixtures::write_content_file(h.root.path() / "kept.pdf", 1000, 2));
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = h.root.path(), .tls = false}));
  h.start();
  // Comes after start(), because the Core names the folder, and before add_url, whose first
  // proposal already looks for the file.
  fs::create_directories(h.folder_of("documents"));
  // The temporary stream is closed at the end of this statement, so the file is on disk when the
  // capture is made.
  std::ofstream(h.folder_of("documents") / "kept.pdf") << "old";
  PendingCapture created = h.core->add_url(addition_of(nginx.url("/kept.pdf")), CaptureSource::manual);
  EXPECT_TRUE(created.exists);
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(wait_for_count(*h.listener, "captureUpdated", 1, seen));
  // The flag must also hold in the probe's update, not just in the first proposal.
  EXPECT_TRUE(capture_in(seen.back())->exists);
}

TEST(ConfirmBatchNow, DownloadsBothPickedLinksWithTheirDigests) {
  NginxHome h;
  std::vector<fixtures::ContentFile> files;
  for (int i = 0; i < 2; ++i) {
    // The sizes are 1,048,576 and 1,048,577 bytes and the last argument differs too, so two
    // swapped files would show in the digests.
    auto file = fixtures::write_content_file(h.root.path() / ("part" + std::to_string(i) + ".bin"), MiB + i, 20 + i);
    ASSERT_TRUE(file) << file.error();
    files.push_back(std::move(*file));
  }
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = h.root.path(), .tls = false}));
  h.start();
  auto batch = h.core->batch_from_pattern(nginx.url("/part[0-1].bin"));
  ASSERT_TRUE(batch) << batch.error();
  const fs::path into = h.home.dir.path() / "batch";
  // The links are picked as part1, part0, yet the loop below expects part0 first: the items follow
  // the batch's order and not that of the picked list.
  auto items = h.core->confirm_batch(BatchDecision{.id = batch->id,
                                                   .urls = {nginx.url("/part1.bin"), nginx.url("/part0.bin")},
                                                   .save_dir = into,
                                                   .mode = start_mode::Now{},
                                                   .names = {}});
  ASSERT_TRUE(items) << items.error();
  ASSERT_EQ(items->size(), 2U);
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(wait_for_count(*h.listener, "completed", 2, seen));
  for (std::size_t i = 0; i < 2; ++i) {
    const DownloadItem done = *h.core->item((*items)[i].id);
    EXPECT_EQ(done.file_name, "part" + std::to_string(i) + ".bin");
    auto digest = fixtures::sha256_file_hex(into / done.file_name);
    ASSERT_TRUE(digest) << digest.error();
    EXPECT_EQ(*digest, files[i].sha256);
  }
}

// A shown batch's sizes come from the servers, one announcement a size; an address no server
// answers keeps its size unknown.
TEST(BatchSizes, AreProbedAndAnnounced) {
  NginxHome h;
  // Writes part0 with 1000 bytes and part1 with 1001. The pattern below covers three addresses, so
  // part2.bin has no file behind it.
  for (int i = 0; i < 2; ++i) {
    auto file = fixtures::write_content_file(h.root.path() / ("part" + std::to_string(i) + ".bin"), 1000 + i, 30 + i);
    ASSERT_TRUE(file) << file.error();
  }
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = h.root.path(), .tls = false}));
  h.start();
  auto batch = h.core->batch_from_pattern(nginx.url("/part[0-2].bin"));
  ASSERT_TRUE(batch) << batch.error();
  // The batch is returned before its sizes are known; they come only with the probes asked for
  // below.
  for (const auto& entry : batch->entries) EXPECT_FALSE(entry.size) << entry.url;
  // As the get_batch command does when a window shows it; twice probes once.
  h.core->probe_batch_sizes(batch->id);
  h.core->probe_batch_sizes(batch->id);
  std::vector<CoreEvent> seen;
  // Two updates are all there will be, as the third address yields no size to announce. Waiting
  // for both makes the stored batch read below complete.
  ASSERT_TRUE(wait_for_count(*h.listener, "batchUpdated", 2, seen));
  const auto stored = h.core->get_batch(batch->id);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->entries.size(), 3U);
  EXPECT_EQ(stored->entries[0].size, 1000U);
  EXPECT_EQ(stored->entries[1].size, 1001U);
  EXPECT_EQ(stored->entries[2].size, std::nullopt);  // nginx answers 404
  h.core->cancel_batch(batch->id);
}

// --- Against the scripted server -----------------------------------------------------------------

class CaptureProbe : public ScriptedServerTest {
 protected:
  // The base brings up the server before the Core starts. A test that needs other options or
  // settings ends this Core first and then calls start() again.
  void SetUp() override {
    ScriptedServerTest::SetUp();
    start(home_.options());
  }
  // A confirmed capture is a download that may still be retrying, and its end waiter holds the
  // Core: it is shut down and its end awaited, so that it never works on past the end of the
  // process (its checkpoint task then read the store's tables as the statics went).
  void TearDown() override {
    // Must come first: a probe waiting for a held answer keeps the Core alive, and the wait for
    // its end below would fail.
    server().release_stalls();
    listener_.reset();
    // Null when a test has already given its handle away, as the one with the probe under way
    // does.
    if (core_) core_->shutdown();
    EXPECT_TRUE(core::testing::let_core_end(core_));
    // The server goes last, after the Core's end has been awaited, so that requests still running
    // have something to talk to.
    ScriptedServerTest::TearDown();
  }
  // Replaces the Core and the receiver together, so events of an earlier Core are not mixed with
  // the new one's. The earlier Core has to have ended, since both work in the same home.
  void start(core::CoreOptions options) {
    auto started = core::start_core(std::move(options));
    ASSERT_TRUE(started) << started.error();
    core_ = std::move(*started);
    listener_.emplace(core_->subscribe());
  }
  // Returns what was received up to the wanted update, other events included. Those events are
  // used up: a second call waits for a newer update, which the test with credentials relies on.
  std::vector<CoreEvent> wait_updates(std::size_t count) {
    std::vector<CoreEvent> seen;
    EXPECT_TRUE(wait_for_count(*listener_, "captureUpdated", count, seen));
    return seen;
  }
  // Searches from the back, so the newest update wins. The result is a copy because the list is
  // mostly a temporary that is gone after the calling statement.
  PendingCapture last_update(const std::vector<CoreEvent>& seen) {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
      if (std::holds_alternative<core::event::CaptureUpdated>(*it)) return *capture_in(*it);
    }
    // Marks the test as failed and returns an empty capture, so that the caller's checks can go on
    // without a null to read.
    ADD_FAILURE() << "no captureUpdated";
    return {};
  }
  fs::path folder_of(std::string_view category) { return core_->capture().category_folder(core_->settings(), category); }

  // Declared before the Core and so destroyed after it, as the Core works in this home's folders.
  CoreHome home_ = CoreHome::make();
  std::shared_ptr<core::Core> core_;
  std::optional<concurrency::BroadcastReceiver<CoreEvent>> listener_;
  // Installed when the fixture is built, before SetUp starts a Core, and removed after TearDown
  // has ended it; lines from the whole life of the Core are kept.
  InstalledLog log_;
};

TEST_F(CaptureProbe, AServerNameGivesTheNameCategoryAndFolder) {
  server().serve("/get", Content::of(std::string(4000, 'p')).with_type("application/pdf"));
  server().script("/get", {}, Reply().header("Content-Disposition", "attachment; filename=\"report.pdf\""));
  PendingCapture created = core_->add_url(addition_of(server().url("/get")), CaptureSource::manual);
  // With only the address to go by, the name is its last segment, which has no extension.
  EXPECT_EQ(created.file_name, "get");
  PendingCapture probed = last_update(wait_updates(1));
  EXPECT_EQ(probed.file_name, "report.pdf");
  EXPECT_EQ(probed.category, "documents");
  EXPECT_EQ(probed.save_dir, folder_of("documents"));
  // The server's name puts the capture under documents, which the first name did not, and the
  // proposed folder moves with the category.
  EXPECT_NE(probed.save_dir, created.save_dir);
}

TEST_F(CaptureProbe, ANameWithoutExtensionGetsTheTypesAndAnAnnouncedSizeSurvives) {
  server().serve("/doc", Content::of(std::string(3000, 'd')).with_type("application/pdf"));
  server().script("/doc", {}, Reply().chunked(500));  // no length in the answer
  NewDownload addition = addition_of(server().url("/doc"));
  // The type application/pdf adds .pdf to this name and keeps the rest; the segment doc from the
  // address is not used.
  addition.file_name = "manual";
  // This is also the body's true length, but a chunked answer does not state it, so the probe has
  // no size of its own to report.
  addition.size = 3000;
  core_->add_url(addition, CaptureSource::browser);
  PendingCapture probed = last_update(wait_updates(1));
  EXPECT_EQ(probed.file_name, "manual.pdf");
  EXPECT_EQ(probed.size, 3000U);
  EXPECT_EQ(probed.mime, "application/pdf");
}

TEST_F(CaptureProbe, CredentialsAskedForThenGivenOnAReprobe) {
  server().serve("/private.zip", Content::of(std::string(2000, 'z')));
  server().script("/private.zip", {},
                  Reply::challenge({"Basic realm=\"files\""}).unless_authorized("Basic YW5uOnB3"));  // ann:pw
  PendingCapture created = core_->add_url(addition_of(server().url("/private.zip")), CaptureSource::manual);
  PendingCapture refused = last_update(wait_updates(1));
  // A challenge sets both the flag and the error. The 403 in a later test sets the error alone.
  EXPECT_TRUE(refused.needs_auth);
  ASSERT_TRUE(refused.probe_error);
  core_->reprobe_capture(created.id, std::string("ann"), std::string("pw"));
  // The reprobe itself puts the capture back to probing and drops the old error, before the server
  // answers.
  auto again = core_->get_capture(created.id);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->probing);
  EXPECT_EQ(again->probe_error, std::nullopt);
  // The return to probing is not announced, so the next update already carries the second answer.
  PendingCapture answered = last_update(wait_updates(1));
  EXPECT_TRUE(answered.needs_auth);  // kept from the failed probe
  EXPECT_EQ(answered.probe_error, std::nullopt);
  EXPECT_EQ(answered.size, 2000U);
}

TEST_F(CaptureProbe, AProbeUnderWayHoldsTheCoreUntilItsAnswerThenTheCoreEndsWhole) {
  // The probe limit can only be given at a start, so the Core from SetUp has to end before another
  // one uses the same home.
  listener_.reset();
  ASSERT_TRUE(core::testing::let_core_end(core_));
  core::CoreOptions options = home_.options();
  options.capture_probe_limit = std::chrono::minutes(10);  // only the release ends the probe
  start(std::move(options));
  server().script("/held.bin", {}, Reply::no_answer());
  core_->add_url(addition_of(server().url("/held.bin")), CaptureSource::manual);
  // Waits until the request has reached the server; otherwise the handle could be dropped before
  // the probe is under way.
  ASSERT_TRUE(server().wait_for_stalls(1, std::chrono::seconds(30)));
  listener_.reset();
  // Taken while there is still a handle, because it is what tells of the Core's end once core_ is
  // reset.
  const core::CoreEnd end = core_->end();
  core_.reset();
  EXPECT_FALSE(end.ended());  // the probe's task holds it
  // The release lets the probe finish and give up its hold, and with that the Core can end.
  server().release_stalls();
  EXPECT_TRUE(end.wait_for(std::chrono::seconds(60)));
}

TEST_F(CaptureProbe, ARedirectGivesTheFinalAddressAndItsName) {
  server().serve("/files/a.zip", Content::of(std::string(1500, 'a')).with_type("application/zip"));
  server().redirect_chain({"/go"}, "/files/a.zip");
  core_->add_url(addition_of(server().url("/go")), CaptureSource::manual);
  PendingCapture probed = last_update(wait_updates(1));
  // Name, category and size belong to the address at the end of the chain; the segment go has no
  // extension to sort it by.
  EXPECT_EQ(probed.final_url, server().url("/files/a.zip"));
  EXPECT_EQ(probed.file_name, "a.zip");
  EXPECT_EQ(probed.category, "compressed");
  EXPECT_EQ(probed.size, 1500U);
}

TEST_F(CaptureProbe, AForbiddenAnswerIsAProbeErrorWithoutCredentials) {
  server().script("/closed.zip", {}, Reply::with_status(403));
  core_->add_url(addition_of(server().url("/closed.zip")), CaptureSource::manual);
  PendingCapture probed = last_update(wait_updates(1));
  ASSERT_TRUE(probed.probe_error);
  EXPECT_FALSE(probed.needs_auth);
  // A failed probe leaves these two unset. False would claim that the server cannot resume, and an
  // address here would claim that one had answered.
  EXPECT_EQ(probed.resumable, std::nullopt);
  EXPECT_EQ(probed.final_url, std::nullopt);
}

TEST_F(CaptureProbe, ACaptureCancelledWhileItsProbeIsHeldGetsNoUpdate) {
  server().script("/held.bin", {}, Reply::no_answer());
  PendingCapture created = core_->add_url(addition_of(server().url("/held.bin")), CaptureSource::manual);
  // Without this wait the cancellation could come before the request was sent, and no probe would
  // be held.
  ASSERT_TRUE(server().wait_for_stalls(1));
  core_->cancel_capture(created.id);
  server().release_stalls();
  // The log line is the sign that the probe is over, as no event tells of it. Draining earlier
  // could miss an update that was still on its way.
  ASSERT_TRUE(log_.lines->wait_for("probe failed"));
  auto events = core::testing::drain(*listener_);
  EXPECT_EQ(count_of(events, "captureUpdated"), 0U);
}

TEST_F(CaptureProbe, ASilentConfirmationWhileProbingAddsWhatIsKnownAndDropsTheOutcome) {
  server().script("/held.bin", {}, Reply::no_answer());
  NewDownload addition = addition_of(server().url("/held.bin"));
  addition.size = 12;
  PendingCapture created = core_->add_url(addition, CaptureSource::manual);
  ASSERT_TRUE(server().wait_for_stalls(1));
  // Does not wait for the probe: the row is made from the address and the size of 12 given with
  // it, and so has no final address.
  auto name = core_->confirm_capture_silently(created.id);
  ASSERT_TRUE(name) << name.error();
  EXPECT_EQ(*name, "held.bin");
  auto items = core_->bootstrap().items;
  ASSERT_EQ(items.size(), 1U);
  EXPECT_EQ(items[0].final_url, std::nullopt);
  EXPECT_EQ(items[0].size, 12U);
  server().release_stalls();
  ASSERT_TRUE(log_.lines->wait_for("probe failed"));
  // The late outcome finds its capture already confirmed, so nothing is announced.
  EXPECT_EQ(count_of(core::testing::drain(*listener_), "captureUpdated"), 0U);
}

TEST_F(CaptureProbe, APrefilledFailureSendsNoRequest) {
  const std::string url = server().url("/f.zip");
  // The outcome handed in takes the place of the probe: the capture is announced and updated at
  // once, with the given message as its error.
  core_->add_url(addition_of(url), CaptureSource::browser,
                 std::unexpected(jobs::ProbeFailure{.message = "The server refused", .browser_only = true, .needs_credentials = false}));
  auto events = core::testing::drain(*listener_);
  ASSERT_EQ(core::testing::types_of(events), (std::vector<std::string>{"captureRequested", "captureUpdated"}));
  EXPECT_EQ(capture_in(events[1])->probe_error, "The server refused");
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(CaptureProbe, AHubFilePageBecomesItsDownloadAddressAndIsProbedAfresh) {
  listener_.reset();
  ASSERT_TRUE(core::testing::let_core_end(core_));
  // Stored while no Core is running, so that the next start reads it. It makes the scripted server
  // count as the hub, whose file pages are rewritten.
  core::testing::store_settings(home_, [&](settings::Settings& s) { s.hugging_face.endpoint = server().origin(); });
  start(home_.options());
  server().serve("/org/model/resolve/main/w.gguf", Content::of(std::string(777, 'g')));
  // These facts describe the page and not the file behind it. A size of 1 or the name x in the
  // capture would show that they had been used.
  ProbeOutcome prefilled = jobs::ProbeFacts{.total = 1, .final_url = "x", .file_name = "x", .content_type = std::nullopt, .accepts_ranges = false};
  PendingCapture created =
      core_->add_url(addition_of(server().url("/org/model/blob/main/w.gguf?x=1")), CaptureSource::manual, prefilled);
  // The segment blob becomes resolve and the query is dropped.
  EXPECT_EQ(created.url, server().url("/org/model/resolve/main/w.gguf"));
  PendingCapture probed = last_update(wait_updates(1));
  EXPECT_EQ(probed.size, 777U);
  EXPECT_EQ(server().requests_for("/org/model/resolve/main/w.gguf").size(), 1U);
}

TEST_F(CaptureProbe, ABareOwnerAndNameIsAnOrdinaryCaptureWhoseProbeFails) {
  PendingCapture created = core_->add_url(addition_of("org/model"), CaptureSource::manual);
  // The text has no scheme and is not read as a model's name either: it stays a capture, and the
  // probe rejects it as an address.
  EXPECT_TRUE(created.probing);
  PendingCapture probed = last_update(wait_updates(1));
  EXPECT_EQ(probed.probe_error, "Invalid address");
  EXPECT_EQ(count_of(core::testing::drain(*listener_), "openModel"), 0U);
}

// --- The torrent hand-off ------------------------------------------------------------------------

const std::string kTorrent = "d8:announce31:http://tracker.invalid/announce4:infod4:name5:a.txt6:lengthi1eee";

// Points XDG_RUNTIME_DIR at a folder of the test's own, under which the Core keeps fetched torrent
// files, and puts the former value back. The variable belongs to the whole process, so leaving it
// changed would reach later tests.
class TorrentHandOff : public CaptureProbe {
 protected:
  void SetUp() override {
    auto made = fixtures::TempDir::create("runtime");
    ASSERT_TRUE(made) << made.error();
    runtime_.emplace(std::move(*made));
    // The value is copied before setenv, which may invalidate the pointer. Null means that the
    // variable was not set, and saved_ stays empty.
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    if (before) saved_ = before;
    ::setenv("XDG_RUNTIME_DIR", runtime_->path().c_str(), 1);
    // Comes last because it starts the Core, which has to find the new folder from the beginning.
    CaptureProbe::SetUp();
  }
  void TearDown() override {
    // Comes first so that the Core's threads are done before the environment changes; setenv while
    // another thread reads it is a data race.
    CaptureProbe::TearDown();
    // A variable that was not set before is removed again, as an empty one would not be the same.
    if (saved_) {
      ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }
  // Made in SetUp, where a failure can be reported, and so empty until then.
  std::optional<fixtures::TempDir> runtime_;
  std::optional<std::string> saved_;
};

TEST_F(TorrentHandOff, ATorrentFileWithoutAModeIsKeptAndOpened) {
  server().serve("/t/ubuntu.torrent", Content::of(kTorrent).with_type("application/x-bittorrent"));
  PendingCapture stub = core_->add_url(addition_of(server().url("/t/ubuntu.torrent")), CaptureSource::manual);
  // The ending of the address is enough to take it for a torrent before anything is fetched.
  EXPECT_EQ(stub.kind, DownloadKind::torrent);
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(core::testing::wait_for_event(*listener_, "openTorrent", seen));
  const fs::path kept = std::get<core::event::OpenTorrent>(seen.back()).source;
  EXPECT_EQ(kept.parent_path(), runtime_->path() / "vandu-torrents");
  std::ifstream in(kept, std::ios::binary);
  // Compared byte for byte, so the file handed to the window is just what the server sent.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kTorrent);
  // A torrent is announced by openTorrent alone; a captureRequested as well would offer the same
  // link twice.
  EXPECT_EQ(count_of(seen, "captureRequested"), 0U);
}

TEST_F(TorrentHandOff, ATorrentFileWithAModeIsAddedFromItsBytes) {
  server().serve("/t/ubuntu.torrent", Content::of(kTorrent));
  // Calls the capture part directly to pass a mode. With a mode there is nothing to ask, so the
  // outcome is itemsAdded and not openTorrent.
  core_->capture().open_torrent_link(addition_of(server().url("/t/ubuntu.torrent")), CaptureSource::manual,
                                     StartMode{start_mode::Later{}});
  std::vector<CoreEvent> seen;
  ASSERT_TRUE(core::testing::wait_for_event(*listener_, "itemsAdded", seen));
  const auto& items = std::get<core::event::ItemsAdded>(seen.back()).items;
  ASSERT_EQ(items.size(), 1U);
  EXPECT_EQ(items[0].kind, DownloadKind::torrent);
  // Made from the file name without its ending, not from the link and not from the a.txt named
  // inside the torrent.
  EXPECT_EQ(items[0].url, "torrent:ubuntu");
  EXPECT_EQ(items[0].status, DownloadStatus::idle);
  ASSERT_TRUE(items[0].request);
  // The stored request has a file as its source, so the item works from the fetched bytes and not
  // from the link.
  EXPECT_EQ(*items[0].request->find("source")->find("type")->as_string(), "file");
}

TEST_F(TorrentHandOff, AWebPageAtATorrentAddressBecomesAnOrdinaryProbedCapture) {
  server().script("/page.torrent", {}, Reply::html_page("<html><body>not here</body></html>"));
  core_->add_url(addition_of(server().url("/page.torrent")), CaptureSource::manual);
  ASSERT_TRUE(log_.lines->wait_for(
      "no torrent behind the link, downloading it as a file: the link gave text/html"));
  // The update belongs to the capture made after the torrent fetch gave up, which is why its kind
  // is now http.
  PendingCapture probed = last_update(wait_updates(1));
  EXPECT_EQ(probed.kind, DownloadKind::http);
  EXPECT_EQ(probed.url, server().url("/page.torrent"));
  EXPECT_GE(server().requests_for("/page.torrent").size(), 2U);  // the fetch, then the probe
}

TEST_F(TorrentHandOff, AReplyHeldPastTheLimitIsNotATorrent) {
  listener_.reset();
  ASSERT_TRUE(core::testing::let_core_end(core_));
  core::CoreOptions options = home_.options();
  // The first limit ends the torrent fetch, the second the probe that follows it. Both requests
  // meet the same silent address, so each needs a short limit.
  options.torrent_fetch_limit = std::chrono::milliseconds(200);
  options.capture_probe_limit = std::chrono::milliseconds(200);
  start(std::move(options));
  server().script("/slow.torrent", {}, Reply::no_answer());
  core_->add_url(addition_of(server().url("/slow.torrent")), CaptureSource::manual);
  ASSERT_TRUE(log_.lines->wait_for(
      "no torrent behind the link, downloading it as a file: the server did not answer in time"));
  PendingCapture probed = last_update(wait_updates(1));
  // The fallback keeps the address, so its probe runs into the same silence and reports it as an
  // error of its own.
  EXPECT_EQ(probed.probe_error, "The server did not answer in time");
}

}  // namespace
}  // namespace nuvex::core::manager::capture
