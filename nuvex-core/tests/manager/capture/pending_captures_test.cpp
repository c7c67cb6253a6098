/*
 * Follows a pending capture from link to download. add_url sorts a link into a stored capture, a
 * torrent or model window, or a video request; an outcome then revises the proposal, and
 * confirming turns it into an item while cancelling drops it. An outcome handed to add_url is
 * applied within that call, but the returned capture shows the state before it, so tests read the
 * later state with get_capture. Reading the fixture's events also empties them, so a check covers
 * what happened since the previous read.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "support/capture_home.hpp"
#include "support/core_fixture.hpp"
#include "support/job_fixture.hpp"

// The capture flow without a probe on the network: links whose kind is never probed, and links
// that come with their outcome (as the extension's quick check hands it over).
namespace nuvex::core::manager::capture {
namespace {

namespace fs = std::filesystem;
namespace rules = nuvex::core::capture;
using core::CoreEvent;
using core::testing::CoreHome;
using engine::records::DownloadKind;
using rules::CaptureSource;
using rules::PendingCapture;
using store::DownloadItem;

using Fixture = testing::CaptureHome;

NewDownload addition_of(std::string url) {
  NewDownload addition;
  addition.url = std::move(url);
  return addition;
}

// A successful outcome. An empty file_name means that the server gave no name, and ranges are
// accepted by default, so a test about resuming has to turn them off.
ProbeOutcome probe_answered(std::string final_url, std::optional<std::uint64_t> size = std::nullopt,
                      std::string file_name = "", std::optional<std::string> mime = std::nullopt, bool ranges = true) {
  return jobs::ProbeFacts{.total = size, .final_url = std::move(final_url), .file_name = std::move(file_name),
                          .content_type = std::move(mime), .accepts_ranges = ranges};
}
// The error side of the outcome. needs_credentials is what later shows up as needs_auth on the
// capture.
ProbeOutcome failed(std::string message, bool needs_credentials = false) {
  return std::unexpected(
      jobs::ProbeFailure{.message = std::move(message), .browser_only = false, .needs_credentials = needs_credentials});
}

// A decision for the capture: its id, unstarted, the other choices left open unless `edit` makes them.
CaptureDecision decided(std::string id, const std::function<void(CaptureDecision&)>& edit = {}) {
  CaptureDecision decision;
  decision.id = std::move(id);
  // An unstarted item runs no transfer, whose events would otherwise mix with the ones the tests
  // compare exactly.
  decision.mode = start_mode::Later{};
  if (edit) edit(decision);
  return decision;
}

// Returns a pointer into the event, valid only while that event lives, or null for events that
// carry no capture. Callers check the event types first and then dereference it.
const PendingCapture* capture_in(const CoreEvent& event) {
  if (const auto* requested = std::get_if<core::event::CaptureRequested>(&event)) return &requested->capture;
  if (const auto* updated = std::get_if<core::event::CaptureUpdated>(&event)) return &updated->capture;
  return nullptr;
}

// --- Sorting -------------------------------------------------------------------------------------

TEST(AddUrl, AManifestIsACaptureThatIsNeverProbed) {
  Fixture f;
  PendingCapture capture = f.core->add_url(addition_of("https://cdn.example/live/index.m3u8"), CaptureSource::manual);
  EXPECT_EQ(capture.kind, DownloadKind::hls);
  EXPECT_FALSE(capture.probing);
  // Without a probe nothing is known about ranges, so the value stays unset and is not false.
  EXPECT_EQ(capture.resumable, std::nullopt);
  EXPECT_EQ(f.event_types(), std::vector<std::string>{"captureRequested"});
  // No outcome changes this capture, so the returned copy, the stored one and the one in the
  // bootstrap are equal.
  EXPECT_EQ(f.core->get_capture(capture.id), capture);
  EXPECT_EQ(f.core->bootstrap().captures, std::vector<PendingCapture>{capture});
}

TEST(AddUrl, AMagnetLinkGoesToTheTorrentWindowTrimmed) {
  Fixture f;
  const std::string magnet = "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567&dn=x";
  PendingCapture stub = f.core->add_url(addition_of("  " + magnet + "\n"), CaptureSource::clipboard);
  EXPECT_EQ(stub.kind, DownloadKind::torrent);
  EXPECT_EQ(stub.source, CaptureSource::clipboard);
  EXPECT_FALSE(stub.probing);
  EXPECT_EQ(stub.file_name, "");
  // The returned capture is a stub: its id leads to nothing, because the torrent window takes over
  // the link.
  EXPECT_EQ(f.core->get_capture(stub.id), std::nullopt);
  std::vector<CoreEvent> seen;
  // The event is waited for and not just drained, so the test also holds if it arrives after
  // add_url has returned.
  ASSERT_TRUE(core::testing::wait_for_event(f.listener, "openTorrent", seen));
  EXPECT_EQ(std::get<core::event::OpenTorrent>(seen.back()).source, magnet);
  EXPECT_EQ(core::testing::types_of(seen), std::vector<std::string>{"openTorrent"});
}

TEST(AddUrl, AHubRepositoryLinkOpensTheModelWindowAndStoresNothing) {
  Fixture f;
  PendingCapture stub = f.core->add_url(addition_of("https://huggingface.co/org/model"), CaptureSource::manual);
  // The stub carries the plain http kind; the openModel event is what tells this link from an
  // ordinary download.
  EXPECT_EQ(stub.kind, DownloadKind::http);
  EXPECT_EQ(f.core->get_capture(stub.id), std::nullopt);
  auto events = f.events();
  ASSERT_EQ(core::testing::types_of(events), std::vector<std::string>{"openModel"});
  EXPECT_EQ(std::get<core::event::OpenModel>(events[0]).source, "https://huggingface.co/org/model");
  EXPECT_TRUE(f.core->bootstrap().captures.empty());
}

TEST(AddUrl, AVideoSitePageOpensAVideoRequestUnlessItCameFromTheBrowser) {
  Fixture f;
  const std::string page = "https://www.youtube.com/watch?v=dQw4w9WgXcQ";
  PendingCapture stub = f.core->add_url(addition_of(page), CaptureSource::manual);
  EXPECT_EQ(stub.kind, DownloadKind::video);
  auto video = f.core->get_video(stub.id);
  ASSERT_TRUE(video);
  EXPECT_EQ(video->page_url, page);
  EXPECT_EQ(video->title, std::nullopt);
  EXPECT_EQ(f.event_types(), std::vector<std::string>{"videoRequested"});

  // From the browser it is an ordinary capture (here with the outcome the extension's check had).
  PendingCapture captured = f.core->add_url(addition_of(page), CaptureSource::browser, failed("nope"));
  // The same address now gives a stored http capture. The outcome passed along explains the second
  // event: the first announces the capture, the second applies the failure.
  EXPECT_EQ(captured.kind, DownloadKind::http);
  EXPECT_TRUE(f.core->get_capture(captured.id));
  EXPECT_EQ(f.event_types(), (std::vector<std::string>{"captureRequested", "captureUpdated"}));
}

TEST(AddUrl, APostOrAKindSetIsNeverTakenForAHubOrTorrentLink) {
  Fixture f;
  NewDownload post = addition_of("https://huggingface.co/org/model");
  post.method = "POST";
  PendingCapture hub = f.core->add_url(post, CaptureSource::manual, failed("refused"));
  EXPECT_TRUE(f.core->get_capture(hub.id));

  NewDownload magnet = addition_of("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567");
  // Lower case is deliberate: "post" has to count as a POST just as "POST" does above.
  magnet.method = "post";
  PendingCapture torrent = f.core->add_url(magnet, CaptureSource::manual);
  // The kind is still torrent; what the method changes is that the capture is stored and no
  // torrent window opens.
  EXPECT_EQ(torrent.kind, DownloadKind::torrent);
  EXPECT_TRUE(f.core->get_capture(torrent.id));

  NewDownload kinded = addition_of("https://h.example/file.torrent");
  // The address ends in .torrent, so without a kind set it could be taken for a torrent; the given
  // kind takes precedence.
  kinded.kind = DownloadKind::http;
  PendingCapture file = f.core->add_url(kinded, CaptureSource::manual, failed("refused"));
  EXPECT_TRUE(f.core->get_capture(file.id));
  EXPECT_EQ(file.kind, DownloadKind::http);
  auto types = f.event_types();
  EXPECT_EQ(std::count(types.begin(), types.end(), "openModel"), 0);
  EXPECT_EQ(std::count(types.begin(), types.end(), "openTorrent"), 0);
}

// --- Building the capture and applying an outcome -----------------------------------------------

TEST(AddUrl, TheProposalComesFromTheSpecThenTheFallbackThenTheAddress) {
  Fixture f;
  NewDownload named = addition_of("https://h.example/x/y.bin");
  // The text before the slash is dropped as a folder and the colon is replaced: "a/b:c.zip"
  // becomes "b:c.zip" and then "b_c.zip".
  named.file_name = "a/b:c.zip";
  named.size = 42;
  named.referer = "https://page.example/";
  named.description = "note";
  // The fallback name is passed although the addition has its own, to show that the addition's
  // name wins.
  PendingCapture capture = f.core->add_url(named, CaptureSource::browser, failed("x"), std::string("ignored.iso"));
  EXPECT_EQ(capture.file_name, "b_c.zip");  // one safe name component
  EXPECT_EQ(capture.category, "compressed");
  EXPECT_EQ(capture.save_dir, f.folder_of("compressed"));
  EXPECT_EQ(capture.size, 42U);
  EXPECT_EQ(capture.referer, "https://page.example/");
  EXPECT_EQ(capture.description, "note");
  // The referer is not taken for the page address; the two are separate fields.
  EXPECT_EQ(capture.page_url, std::nullopt);
  EXPECT_TRUE(capture.probing);  // as created, before the outcome

  // The address ends in "get", which says little about the file, so the fallback supplies the name
  // and, through its extension, the category.
  PendingCapture fallback = f.core->add_url(addition_of("https://h.example/get?id=1"), CaptureSource::browser, failed("x"),
                                            std::string("Song.mp3"));
  EXPECT_EQ(fallback.file_name, "Song.mp3");
  EXPECT_EQ(fallback.category, "music");
  PendingCapture plain = f.core->add_url(addition_of("https://h.example/dir/photo.png"), CaptureSource::browser, failed("x"));
  EXPECT_EQ(plain.file_name, "photo.png");
  EXPECT_EQ(plain.category, "images");
}

TEST(AddUrl, APrefilledFailureIsAppliedAtOnce) {
  Fixture f;
  PendingCapture capture =
      f.core->add_url(addition_of("https://h.example/f.zip"), CaptureSource::browser, failed("Access denied", true));
  auto events = f.events();
  ASSERT_EQ(core::testing::types_of(events), (std::vector<std::string>{"captureRequested", "captureUpdated"}));
  // The first event holds the capture as it was announced, still probing. The assertion on the
  // event types above makes both dereferences valid.
  EXPECT_TRUE(capture_in(events[0])->probing);
  const PendingCapture& updated = *capture_in(events[1]);
  EXPECT_FALSE(updated.probing);
  EXPECT_EQ(updated.probe_error, "Access denied");
  EXPECT_TRUE(updated.needs_auth);
  // A failed probe tells nothing about ranges, so this stays unset.
  EXPECT_EQ(updated.resumable, std::nullopt);
  EXPECT_EQ(f.core->get_capture(capture.id), updated);
}

// One table row. The name, fallback, size and outcome go in; the last three fields are the name,
// category and size expected once the outcome is applied. The label in what is for the test
// report.
struct OutcomeCase {
  const char* what;
  std::optional<std::string> spec_name;
  std::optional<std::string> fallback;
  std::optional<std::uint64_t> spec_size;
  ProbeOutcome outcome;
  const char* file_name;
  const char* category;
  std::optional<std::uint64_t> size;
};
// GoogleTest finds this by argument-dependent lookup and prints the label; without it a failing
// row would be shown as raw bytes.
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.what; }

class ApplyOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(ApplyOutcome, NameCategoryFolderAndSize) {
  const OutcomeCase& c = GetParam();
  Fixture f;
  NewDownload addition = addition_of("https://h.example/download?id=7");
  // The optional is assigned whole, so a row with nullopt leaves the addition unnamed.
  addition.file_name = c.spec_name;
  addition.size = c.spec_size;
  PendingCapture created = f.core->add_url(addition, CaptureSource::browser, c.outcome, c.fallback);
  // The capture returned by add_url predates the outcome, so the result has to be read back from
  // the core.
  auto now = f.core->get_capture(created.id);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->file_name, c.file_name);
  EXPECT_EQ(now->category, c.category);
  // The folder has to follow the category: when an outcome changes the name, and with it the
  // category, the proposed folder moves too.
  EXPECT_EQ(now->save_dir, f.folder_of(c.category));
  EXPECT_EQ(now->size, c.size);
  EXPECT_FALSE(now->probing);
}

// The rows fix who names the file. A name in the addition wins and at most gains an extension:
// "manual" with application/pdf becomes "manual.pdf", although the server said "other.zip".
// Without one, a server name counts if it differs from the last part of the final address. So
// "blob.bin" from /files/blob.bin loses to the fallback "Song.mp3", while "Real Name.zip" beats
// it. A size of 999 from the addition remains when the outcome brings none.
INSTANTIATE_TEST_SUITE_P(
    Rows, ApplyOutcome,
    ::testing::Values(
        OutcomeCase{"server_name_without_spec_name", std::nullopt, std::nullopt, std::nullopt,
                    probe_answered("https://h.example/download?id=7", 10, "report.pdf", "application/pdf"), "report.pdf",
                    "documents", 10},
        OutcomeCase{"server_name_made_safe", std::nullopt, std::nullopt, std::nullopt,
                    probe_answered("https://h.example/download?id=7", 10, "../a/b:c.pdf"), "b_c.pdf", "documents", 10},
        OutcomeCase{"fallback_wins_over_a_name_repeating_the_address", std::nullopt, std::string("Song.mp3"), std::nullopt,
                    probe_answered("https://h.example/files/blob.bin", 5, "blob.bin"), "Song.mp3", "music", 5},
        OutcomeCase{"server_given_name_wins_over_the_fallback", std::nullopt, std::string("Song.mp3"), std::nullopt,
                    probe_answered("https://h.example/files/blob.bin", 5, "Real Name.zip"), "Real Name.zip", "compressed", 5},
        OutcomeCase{"spec_name_gets_the_types_extension", std::string("manual"), std::nullopt, std::nullopt,
                    probe_answered("https://h.example/download?id=7", 3, "other.zip", "application/pdf"), "manual.pdf",
                    "documents", 3},
        OutcomeCase{"spec_name_with_an_extension_stays", std::string("a.zip"), std::nullopt, std::nullopt,
                    probe_answered("https://h.example/download?id=7", 3, "b.pdf", "application/pdf"), "a.zip", "compressed", 3},
        OutcomeCase{"announced_size_survives_an_answer_without_one", std::string("a.zip"), std::nullopt, 999,
                    probe_answered("https://h.example/download?id=7"), "a.zip", "compressed", 999},
        OutcomeCase{"a_failure_changes_no_name", std::string("a.zip"), std::nullopt, 999, failed("gone"), "a.zip",
                    "compressed", 999}));

TEST(AddUrl, ExistsLooksAtTheProposedFolder) {
  Fixture f;
  const fs::path folder = f.folder_of("documents");
  fs::create_directories(folder);
  // The file has to be there before the captures are added, because the look at the folder happens
  // when a capture is built.
  std::ofstream(folder / "here.pdf") << "x";
  EXPECT_TRUE(f.core->add_url(addition_of("https://h.example/here.pdf"), CaptureSource::browser, failed("x")).exists);
  EXPECT_FALSE(f.core->add_url(addition_of("https://h.example/absent.pdf"), CaptureSource::browser, failed("x")).exists);
  // An answer that renames the capture looks again.
  PendingCapture renamed = f.core->add_url(addition_of("https://h.example/get"), CaptureSource::browser,
                                           probe_answered("https://h.example/get", 1, "here.pdf", "application/pdf"));
  // The returned capture still has the name proposed before the answer, and no such file exists.
  // The answer renames it to here.pdf, so the stored capture reports a clash.
  EXPECT_FALSE(renamed.exists);
  EXPECT_TRUE(f.core->get_capture(renamed.id)->exists);
}

TEST(ApplyCaptureProbe, AnOutcomeForACaptureThatIsGoneIsDropped) {
  Fixture f;
  PendingCapture capture = f.core->add_url(addition_of("https://h.example/a.m3u8"), CaptureSource::manual);
  f.core->cancel_capture(capture.id);
  (void)f.events();
  // Applying the outcome directly plays the part of a probe that finishes after the user has
  // cancelled. It must neither bring the capture back nor send an event.
  f.core->capture().apply_capture_probe(capture.id, probe_answered("https://h.example/a.m3u8", 1), f.core->settings());
  EXPECT_TRUE(f.event_types().empty());
}

// --- Confirmation --------------------------------------------------------------------------------

const json::Value* auth_of(const DownloadItem& item) { return item.request ? item.request->find("auth") : nullptr; }

TEST(ConfirmCapture, AnUnknownIdOrASecondConfirmationHasExpired) {
  Fixture f;
  EXPECT_EQ(f.core->confirm_capture(decided("never")).error(), "capture expired");
  // A decision that names no capture ends in the same error as an unknown id.
  EXPECT_EQ(f.core->confirm_capture(CaptureDecision{}).error(), "capture expired");
  PendingCapture capture = f.core->add_url(addition_of("https://h.example/a.m3u8"), CaptureSource::manual);
  // Confirming takes the capture out of the pending ones, which keeps a second confirmation from
  // adding the download twice.
  ASSERT_TRUE(f.core->confirm_capture(decided(capture.id)));
  EXPECT_EQ(f.core->confirm_capture(decided(capture.id)).error(), "capture expired");
  EXPECT_EQ(f.core->get_capture(capture.id), std::nullopt);
}

TEST(ConfirmCapture, OnlyTheIdTakesTheProposalsAndTheSpecsOwnDetails) {
  Fixture f;
  NewDownload addition = addition_of("https://h.example/dir/a.zip");
  addition.description = "from the addition";
  addition.username = "ann";
  addition.password = "secret";
  PendingCapture capture = f.core->add_url(addition, CaptureSource::browser, failed("x"));
  auto item = f.core->confirm_capture(decided(capture.id));
  ASSERT_TRUE(item) << item.error();
  EXPECT_EQ(item->file_name, "a.zip");
  EXPECT_EQ(item->category, "compressed");
  // The decision leaves the folder open, so the item gets the one proposed when the capture was
  // created.
  EXPECT_EQ(item->save_dir, capture.save_dir);
  EXPECT_EQ(item->description, "from the addition");
  EXPECT_EQ(item->final_url, std::nullopt);  // its probe failed
  // User name and password are not fields of the item; they travel in the "auth" object of its
  // request.
  ASSERT_NE(auth_of(*item), nullptr);
  EXPECT_EQ(*auth_of(*item)->find("username")->as_string(), "ann");
  // With no conflict choice in the decision the request says "rename"; the next test sets the
  // choice and gets "overwrite".
  EXPECT_EQ(*item->request->find("destination")->find("conflict")->as_string(), "rename");
}

TEST(ConfirmCapture, GivenTextsAreUsedAsTheyCameEmptyOnesIncluded) {
  Fixture f;
  PendingCapture capture = f.core->add_url(addition_of("https://h.example/a.zip"), CaptureSource::browser, failed("x"));
  auto item = f.core->confirm_capture(decided(capture.id, [](CaptureDecision& d) {
    d.file_name = "b.pdf";
    // A path that is set but empty differs from one left open: the first is used as given, the
    // second would take the proposal.
    d.save_dir = fs::path();
    // The name b.pdf would suggest "documents", so "music" shows that a given category is not
    // worked out again from the name.
    d.category = "music";
    d.description = "typed";
    d.conflict = settings::ConflictAction::overwrite;
  }));
  ASSERT_TRUE(item) << item.error();
  EXPECT_EQ(item->file_name, "b.pdf");
  EXPECT_EQ(item->category, "music");
  EXPECT_EQ(item->save_dir, fs::path());  // the empty folder, not the proposal
  EXPECT_EQ(item->description, "typed");
  EXPECT_EQ(*item->request->find("destination")->find("conflict")->as_string(), "overwrite");
}

TEST(ConfirmCapture, CredentialsChangeOnlyWithAUserName) {
  Fixture f;
  NewDownload addition = addition_of("https://h.example/a.zip");
  addition.username = "ann";
  addition.password = "old";
  PendingCapture kept = f.core->add_url(addition, CaptureSource::browser, failed("x"));
  // The decision brings a password but no user name, so it is passed over and the addition's own
  // "ann" and "old" stay together.
  auto with_password = f.core->confirm_capture(
      decided(kept.id, [](CaptureDecision& d) { d.password = "new"; }));
  ASSERT_TRUE(with_password);
  EXPECT_EQ(*auth_of(*with_password)->find("password")->as_string(), "old");
  PendingCapture cleared = f.core->add_url(addition, CaptureSource::browser, failed("x"));
  // A user name that is set but empty does count as a change: it removes the credentials that came
  // with the addition.
  auto empty_user = f.core->confirm_capture(
      decided(cleared.id, [](CaptureDecision& d) { d.username = ""; }));
  ASSERT_TRUE(empty_user);
  // The request may leave out "auth" or hold null there; both mean that no credentials are sent
  // along.
  EXPECT_TRUE(auth_of(*empty_user) == nullptr || auth_of(*empty_user)->is_null());
}

TEST(ConfirmCapture, RememberedFolderIsAnnouncedBeforeTheItem) {
  Fixture f;
  PendingCapture capture = f.core->add_url(addition_of("https://h.example/a.zip"), CaptureSource::browser, failed("x"));
  (void)f.events();
  // The folder the category gives anyway is still written as its own.
  auto item = f.core->confirm_capture(
      decided(capture.id, [](CaptureDecision& d) { d.remember_dir = true; }));
  ASSERT_TRUE(item) << item.error();
  // The order is part of the check: the category has its new folder before listeners hear of the
  // item.
  EXPECT_EQ(f.event_types(), (std::vector<std::string>{"categoriesChanged", "itemsAdded"}));
  for (const store::Category& category : f.core->categories()) {
    if (category.id == "compressed") {
      EXPECT_EQ(category.save_dir, capture.save_dir);
    }
  }
  PendingCapture unknown = f.core->add_url(addition_of("https://h.example/b.zip"), CaptureSource::browser, failed("x"));
  (void)f.events();
  // A category that does not exist has no folder to remember. The download is still added, and no
  // categoriesChanged event is sent.
  auto other = f.core->confirm_capture(decided(unknown.id, [](CaptureDecision& d) {
    d.category = "no-such";
    d.remember_dir = true;
  }));
  ASSERT_TRUE(other) << other.error();
  EXPECT_EQ(f.event_types(), std::vector<std::string>{"itemsAdded"});
}

TEST(ConfirmCapture, AProbedFinalAddressReachesTheItemAfterItIsAdded) {
  Fixture f;
  // The address redirects to another host and the server refuses ranges, so final_url, size and
  // resumable each hold a value that must have come from the probe.
  PendingCapture capture = f.core->add_url(addition_of("https://h.example/go"), CaptureSource::browser,
                                           probe_answered("https://cdn.example/real.zip", 5, "real.zip", std::nullopt, false));
  (void)f.events();
  auto item = f.core->confirm_capture(decided(capture.id));
  ASSERT_TRUE(item) << item.error();
  EXPECT_EQ(item->final_url, "https://cdn.example/real.zip");
  EXPECT_EQ(item->resumable, false);
  EXPECT_EQ(item->size, 5U);
  auto events = f.events();
  // The item is added first and then updated with what the probe found, so a listener sees two
  // events although the returned item already holds the final address.
  ASSERT_EQ(core::testing::types_of(events), (std::vector<std::string>{"itemsAdded", "itemUpdated"}));
  EXPECT_EQ(std::get<core::event::ItemUpdated>(events[1]).item.final_url, "https://cdn.example/real.zip");
  // Loading the downloads through a newly opened store shows that the final address was written
  // there and is not held only in memory.
  auto stored = f.home.open_store().load_downloads();
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 1U);
  EXPECT_EQ((*stored)[0].final_url, "https://cdn.example/real.zip");

  // Never probed: no such update.
  PendingCapture stream = f.core->add_url(addition_of("https://h.example/a.m3u8"), CaptureSource::manual);
  (void)f.events();
  // A manifest is never probed, so there are no facts to add and the second event is absent.
  ASSERT_TRUE(f.core->confirm_capture(decided(stream.id)));
  EXPECT_EQ(f.event_types(), std::vector<std::string>{"itemsAdded"});
}

TEST(CancelCapture, TwiceIsFineAndTheCaptureIsGone) {
  Fixture f;
  PendingCapture capture = f.core->add_url(addition_of("https://h.example/a.m3u8"), CaptureSource::manual);
  f.core->cancel_capture(capture.id);
  // The second call meets an id that is already gone and has to pass quietly.
  f.core->cancel_capture(capture.id);
  EXPECT_EQ(f.core->get_capture(capture.id), std::nullopt);
  f.core->reprobe_capture(capture.id, std::string("u"), std::nullopt);  // unknown: starts nothing
  // Just the announcement from add_url is left: neither cancelling nor the reprobe of an unknown
  // id sends an event.
  EXPECT_EQ(f.event_types(), std::vector<std::string>{"captureRequested"});
}

TEST(ConfirmCaptureSilently, AddsTheProposalAndGivesTheName) {
  Fixture f;
  PendingCapture capture = f.core->add_url(addition_of("https://h.example/a.m3u8"), CaptureSource::manual);
  // This form takes no decision, so the proposal is used as it stands, and the result is the file
  // name instead of the item.
  auto name = f.core->confirm_capture_silently(capture.id);
  ASSERT_TRUE(name) << name.error();
  EXPECT_EQ(*name, "a.m3u8");
  // The silent form uses up the capture as well, so repeating it gives the same error as a second
  // ordinary confirmation.
  EXPECT_EQ(f.core->confirm_capture_silently(capture.id).error(), "capture expired");
}

// --- Copied links --------------------------------------------------------------------------------

TEST(AddCopiedLinks, VideoPagesOpenVideoRequestsAndReturnNothing) {
  Fixture f;
  // Each page opens a request of its own, so two links give two events. The call still succeeds,
  // with an empty list, because no item exists yet.
  auto items = f.core->add_copied_links({"https://www.youtube.com/watch?v=a", "https://vimeo.com/123456"});
  ASSERT_TRUE(items) << items.error();
  EXPECT_TRUE(items->empty());
  EXPECT_EQ(f.event_types(), (std::vector<std::string>{"videoRequested", "videoRequested"}));
}

TEST(AddCopiedLinks, OrdinaryLinksAreAddedInOneCallInOrderUnstarted) {
  Fixture f;
  // The video page sits between ordinary links to show that taking it out leaves the order of the
  // others unchanged.
  auto items = f.core->add_copied_links(
      {"https://h.example/1.zip", "https://www.youtube.com/watch?v=a", "https://h.example/2.pdf", "https://h.example/3.iso"});
  ASSERT_TRUE(items) << items.error();
  ASSERT_EQ(items->size(), 3U);
  EXPECT_EQ((*items)[0].url, "https://h.example/1.zip");
  EXPECT_EQ((*items)[1].url, "https://h.example/2.pdf");
  EXPECT_EQ((*items)[2].url, "https://h.example/3.iso");
  for (const DownloadItem& item : *items) EXPECT_EQ(f.core->item(item.id)->status, store::DownloadStatus::idle);
  // The video request is announced first, although an ordinary link stands before it in the list.
  // The three items follow in a single itemsAdded event, so they were added together and not one
  // by one.
  EXPECT_EQ(f.event_types(), (std::vector<std::string>{"videoRequested", "itemsAdded"}));
}

TEST(PendingCaptureRecord, KeysInOrder) {
  PendingCapture capture;
  capture.id = "i";
  capture.url = "u";
  // The text is compared exactly, so a renamed, moved or new field breaks this test. Optionals
  // that are unset are written as null and not left out, which lets a reader count on finding each
  // key.
  EXPECT_EQ(*json::write_text(capture),
            R"({"id":"i","source":"manual","kind":"http","url":"u","finalUrl":null,"fileName":"","size":null,)"
            R"("mime":null,"resumable":null,"category":"","saveDir":"","referer":null,"pageUrl":null,"description":"",)"
            R"("probing":false,"probeError":null,"exists":false,"needsAuth":false})");
}

}  // namespace
}  // namespace nuvex::core::manager::capture
