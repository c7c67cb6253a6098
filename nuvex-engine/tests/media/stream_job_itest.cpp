/*
 * Runs whole stream jobs against a scripted HTTP server and checks the outcome, the placed file,
 * the resume state and the requests that the server saw. The fixture's rig points at an ffmpeg
 * that does not exist, so the segments are joined into one file and no remux takes place. Tests
 * that need a job in mid-download have the server hold one answer, act on the job while it waits,
 * and then release the stall. The expected file is rebuilt from the same generated bytes that the
 * server hands out.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "nuvex-engine/storage/media_work.hpp"
#include "nuvex-engine/media/job/stream_output.hpp"
#include "support/stream_job_rig.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/http_server/gtest_fixture.hpp"

namespace nuvex::engine::media {
namespace {

namespace fs = std::filesystem;
using records::EngineError;
using test::media_playlist;
using test::StreamJobRig;
using testing::fixtures::content_bytes;
using testing::http_server::Content;
using testing::http_server::Reply;
using testing::http_server::ScriptedServer;
using testing::http_server::ScriptedServerTest;

// Streams of plain segments without ffmpeg: the track file is placed as it is.
class StreamJob : public ScriptedServerTest {
 protected:
  // The rig asks for a remux in its requests, and this path makes ffmpeg impossible to find, which
  // leads to the joined file and its note.
  void SetUp() override {
    ScriptedServerTest::SetUp();
    rig_ = std::make_unique<StreamJobRig>(StreamJobRig::make("/nonexistent/ffmpeg"));
  }
  // Segment i is generated from the arguments i, 0 and 1000 + i. joined() and the redirect test
  // repeat them, so a change here must be made there too.
  void serve_stream(std::size_t count, const std::string& folder = "/s") {
    server().serve(folder + "/index.m3u8", Content::of(media_playlist(count)));
    for (std::size_t i = 0; i < count; ++i) {
      server().serve(folder + "/seg" + std::to_string(i) + ".ts", Content::of(content_bytes(i, 0, 1000 + i)));
    }
  }
  // Starts a one-connection job of the stream at /s whose segment `held` the server holds after
  // ten bytes (cut on release_stalls, then answered whole), once the server holds it.
  test::StartedStream start_held(const std::string& held) {
    // The scripted reply is used for the first request of this segment; the retry gets the whole
    // content, which serve_stream must have supplied.
    server().script("/s/" + held, {Reply().stall_after(10)});
    auto request = rig_->request(server().url("/s/index.m3u8"));
    // One connection makes the order certain: when seg2 is held, segments 0 and 1 are already
    // stored and seg3 has not been asked for.
    request.connections = 1;
    auto started = rig_->start(request);
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(server().wait_for_stalls(1, std::chrono::seconds(30)));
    return started;
  }
  // The pieces follow each other in index order with nothing between them, so a lost, doubled or
  // swapped segment shows up in the comparison.
  std::string joined(std::size_t count) {
    std::string all;
    for (std::size_t i = 0; i < count; ++i) all += content_bytes(i, 0, 1000 + i);
    return all;
  }
  std::unique_ptr<StreamJobRig> rig_;
};

TEST_F(StreamJob, APlainStreamIsJoinedAndPlacedWithTheNotFoundNote) {
  serve_stream(3);
  auto started = rig_->start(rig_->request(server().url("/s/index.m3u8")));
  auto outcome = started.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(outcome->final_path, rig_->out() / "index.ts");
  EXPECT_EQ(testing::fixtures::read_text_file(outcome->final_path).value(), joined(3));
  EXPECT_EQ(outcome->length, joined(3).size());
  EXPECT_EQ(outcome->fetched, joined(3).size());
  // A missing ffmpeg does not fail the job: the outcome is a success and the note tells why the
  // file was not remuxed.
  EXPECT_EQ(outcome->note, std::string(kFfmpegNotFoundNote));
  EXPECT_EQ(started.announced_type(), "video/mp2t");
  // The work folder carries the final name plus a suffix and must be gone once the file is placed.
  EXPECT_FALSE(fs::exists(rig_->out() / "index.ts.vandupart.d"));
}

struct ManifestRefusal {
  const char* name;
  Reply reply;
  // For a row of kind Http just the kind is used, because the server's address is unknown when the
  // table is built.
  EngineError error;
};

class StreamJobManifest : public StreamJob, public ::testing::WithParamInterface<ManifestRefusal> {};

TEST_P(StreamJobManifest, EndsTheJobWithoutAResumeState) {
  server().script("/s/index.m3u8", {GetParam().reply});
  auto started = rig_->start(rig_->request(server().url("/s/index.m3u8")));
  auto outcome = started.finish();
  ASSERT_FALSE(outcome.has_value());
  // A server's status names the address that answered.
  const std::string address = server().url("/s/index.m3u8");
  // The status is fixed at 404 here, so a row with another HTTP status needs a change in this
  // expression as well.
  const EngineError expected = GetParam().error.is(records::EngineErrorKind::Http)
                                   ? EngineError::http(404, address)
                                   : GetParam().error;
  EXPECT_EQ(outcome.error(), expected);
  // The outer value says that the query itself worked; the empty optional inside says that there
  // is nothing to resume.
  EXPECT_EQ(started.job->resume_state().value(), std::nullopt);
}

// The last row differs from the others: the server answers normally, but the playlist lists no
// segments and is refused for its content.
const ManifestRefusal kManifestRefusals[] = {
    {"proxy_login", Reply::with_status(407, "login"), EngineError::auth_required()},
    {"not_found", Reply::with_status(404, "gone"), EngineError::http(404)},
    {"no_segments", Reply::text(media_playlist(0)), EngineError::unsupported("the stream has no segments")},
};
INSTANTIATE_TEST_SUITE_P(Rows, StreamJobManifest, ::testing::ValuesIn(kManifestRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamJob, ARedirectToAnotherHostBecomesTheFinalAddressAndTheBase) {
  auto other = ScriptedServer::start().value();
  // The playlist names its segments relatively and they exist just on this second server, so the
  // job succeeds if it resolves them against the address after the redirect.
  other->serve("/moved/index.m3u8", Content::of(media_playlist(2)));
  for (int i = 0; i < 2; ++i) other->serve("/moved/seg" + std::to_string(i) + ".ts", Content::of(content_bytes(i, 0, 1000 + i)));
  server().script("/s/index.m3u8", {Reply::redirect_to(other->url("/moved/index.m3u8"), 302)});
  auto request = rig_->request(server().url("/s/index.m3u8"));
  request.cookies = "session=1";
  auto started = rig_->start(request);
  auto outcome = started.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(testing::fixtures::read_text_file(outcome->final_path).value(), joined(2));
  auto snapshot = started.job->snapshot().value();
  EXPECT_EQ(snapshot.final_url, other->url("/moved/index.m3u8"));
  // The cookie went to the stream's own address only, not to the host it was sent on to.
  EXPECT_EQ(server().requests_for("/s/index.m3u8").at(0).header("cookie"), "session=1");
  EXPECT_FALSE(other->requests_for("/moved/index.m3u8").at(0).header("cookie").has_value());
  EXPECT_FALSE(other->requests_for("/moved/seg0.ts").at(0).header("cookie").has_value());
}

// Three spaces count as no name, so the name comes from the address: index.ts. In clip.M3U8 the
// playlist extension is recognised whatever its case and replaced, giving clip.ts. Both jobs share
// one output folder, which works because the names differ.
TEST_F(StreamJob, ABlankNameIsIgnoredAndAPlaylistNameGetsTheOutputExtension) {
  serve_stream(1);
  auto blank = rig_->request(server().url("/s/index.m3u8"));
  blank.destination.file_name = "   ";
  auto first = rig_->start(blank).finish();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->final_path.filename(), "index.ts");
  auto playlist_name = rig_->request(server().url("/s/index.m3u8"));
  playlist_name.destination.file_name = "clip.M3U8";
  auto second = rig_->start(playlist_name).finish();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->final_path.filename(), "clip.ts");
}

TEST_F(StreamJob, EightConnectionsFetchThreeSegments) {
  serve_stream(3);
  auto request = rig_->request(server().url("/s/index.m3u8"));
  request.connections = 8;
  auto outcome = rig_->start(request).finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(testing::fixtures::read_text_file(outcome->final_path).value(), joined(3));
  // More connections than segments must not lead to a segment being fetched twice.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(server().requests_for("/s/seg" + std::to_string(i) + ".ts").size(), 1u);
}

// The job is stopped before it has read the playlist, so it knows no segments yet and has no state
// to save.
TEST_F(StreamJob, APauseWhileTheManifestIsHeldGivesPausedAndNoResumeState) {
  server().serve("/s/index.m3u8", Content::of(media_playlist(2)));
  server().script("/s/index.m3u8", {Reply().stall_after(10)});
  auto started = rig_->start(rig_->request(server().url("/s/index.m3u8")));
  ASSERT_TRUE(server().wait_for_stalls(1, std::chrono::seconds(30)));
  started.job->stop(core::StopReason::Pause);
  auto outcome = started.finish();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), EngineError::paused());
  EXPECT_EQ(started.job->resume_state().value(), std::nullopt);
  // Released after the job has ended, which shows that a stop does not wait for the held answer.
  server().release_stalls();
}

TEST_F(StreamJob, AStopMidDownloadKeepsTheStoredSegmentsAndTheResumeFetchesOnlyTheRest) {
  serve_stream(4);
  auto started = start_held("seg2.ts");
  started.job->stop(core::StopReason::Abort);  // a shutdown: the work folder stays
  auto outcome = started.finish();
  server().release_stalls();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), EngineError::cancelled());
  auto state = started.job->resume_state().value();
  // Both the state and its media part are optional, and the lines below read through both.
  ASSERT_TRUE(state && state->media);
  // The held seg2 had sent ten bytes; a segment that is partly there does not count as completed.
  EXPECT_EQ(state->media->completed, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_TRUE(fs::is_regular_file(storage::segment_file_path(state->media->work_dir, 1)));

  auto request = rig_->request(server().url("/s/index.m3u8"));
  request.connections = 1;
  // The second job gets the saved state and the same address, and the server now answers seg2 in
  // full.
  auto resumed = rig_->start(request, state).finish();
  ASSERT_TRUE(resumed.has_value()) << records::debug_text(resumed.error());
  EXPECT_EQ(testing::fixtures::read_text_file(resumed->final_path).value(), joined(4));
  // The counts cover both jobs: seg0 was fetched by the first and not again, seg3 by the second.
  // seg2 is left out because both jobs asked for it.
  EXPECT_EQ(server().requests_for("/s/seg0.ts").size(), 1u);
  EXPECT_EQ(server().requests_for("/s/seg3.ts").size(), 1u);
  EXPECT_FALSE(fs::exists(state->media->work_dir));
}

// Cancel ends with the same error as Abort; the difference is the work folder, which Abort keeps
// for a resume and Cancel removes.
TEST_F(StreamJob, ACancelMidDownloadGivesCancelledAndLosesTheWorkFolder) {
  serve_stream(3);
  auto started = start_held("seg1.ts");
  started.job->stop(core::StopReason::Cancel);
  auto outcome = started.finish();
  server().release_stalls();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), EngineError::cancelled());
  EXPECT_FALSE(fs::exists(rig_->out() / "index.ts.vandupart.d"));
}

TEST_F(StreamJob, ARecordOfAnotherLadderIsAValidatorMismatch) {
  serve_stream(2);
  records::ResumeState saved;
  saved.kind = records::ResumeKind::Media;
  saved.url = server().url("/s/index.m3u8");
  saved.final_path = rig_->out() / "index.ts";
  saved.part_path = rig_->out() / "index.ts.vandupart.d";
  // The address and the paths are those that a new job would use, but the 5 does not fit the two
  // segments served here.
  saved.media = records::MediaResumeState{"hls", {server().url("/s/index.m3u8")}, {5}, {0}, saved.part_path};
  auto started = rig_->start(rig_->request(server().url("/s/index.m3u8")), saved);
  auto outcome = started.finish();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), EngineError::validator_mismatch());
  // The refused job hands the record back unchanged.
  EXPECT_EQ(started.job->resume_state().value(), saved);
}

// The refusal is just the reply to the call: the running job keeps its address and still places
// the complete file.
TEST_F(StreamJob, AnAddressChangeIsRefusedWhileTheDownloadGoesOn) {
  serve_stream(2);
  auto started = start_held("seg1.ts");
  auto reply = started.job->change_url(server().url("/elsewhere.m3u8"));
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error(), EngineError::unsupported("changing the address of a stream"));
  server().release_stalls();  // the cut answer is fetched again
  auto outcome = started.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(testing::fixtures::read_text_file(outcome->final_path).value(), joined(2));
}

TEST_F(StreamJob, ProgressIsReportedWhileTheSegmentsArrive) {
  serve_stream(2);
  auto started = start_held("seg1.ts");
  // Polled, because a stall seen by the server does not prove that the job has already counted
  // seg0. While seg1 is held the job cannot finish, so the expected state stays in place once it
  // is reached.
  EXPECT_TRUE(testing::fixtures::eventually(
      [&] {
        auto snap = started.job->snapshot();
        return snap && snap->downloaded >= 1000 && snap->segments.size() == 2 &&
               snap->segments[0].state == core::SegmentViewState::Complete;
      },
      std::chrono::seconds(30)));
  server().release_stalls();
  EXPECT_TRUE(started.finish().has_value());
}

}  // namespace
}  // namespace nuvex::engine::media
