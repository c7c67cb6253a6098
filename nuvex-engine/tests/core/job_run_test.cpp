/*
 * Runs whole jobs through start_download and start_media, with stub transfers in place of the
 * network ones. The fixtures build a SourceKindRegistry from the stubs; the job picks a factory by
 * the address's scheme, runs what it makes and turns the result, or an exception, into an outcome,
 * a status and perhaps a kept state. Jobs run beside the test, so wait() comes before checks on
 * counters, folders and final states. The stream tests add a work folder on disk, to show which
 * way of stopping removes it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <functional>
#include <stdexcept>

#include "nuvex-engine/core/job/job_run.hpp"
#include "nuvex-engine/core/job/job_start.hpp"
#include "support/job_fakes.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::engine::core {
namespace {

using records::EngineError;

// A supervisor that runs a given body and counts its runs.
class StubTransfer final : public SegmentedTransfer {
 public:
  explicit StubTransfer(std::function<SegmentedResult(SegmentedRun&)> body) : body_(std::move(body)) {}
  SegmentedResult run(SegmentedRun run) override {
    // Counted before the body, so a run that throws is counted as well.
    ++runs;
    return body_(run);
  }
  // Atomic because the job's side raises it while the test may be reading it.
  std::atomic<int> runs{0};

 private:
  std::function<SegmentedResult(SegmentedRun&)> body_;
};

// The same stub for streams, whose run and result types differ from the segmented ones.
class StubStream final : public StreamJob {
 public:
  explicit StubStream(std::function<StreamResult(StreamRun&)> body) : body_(std::move(body)) {}
  StreamResult run(StreamRun run) override {
    ++runs;
    return body_(run);
  }
  std::atomic<int> runs{0};

 private:
  std::function<StreamResult(StreamRun&)> body_;
};

// A factory whose transfers forward to one shared stub, so a test can count the runs.
template <typename Transfer, typename Stub, typename Run, typename Result>
auto forwarding_to(std::shared_ptr<Stub> stub) {
  // The registry wants a factory that makes a new transfer on each call, whereas a test wants one
  // object to inspect. Each Forward is new but shares the stub, so its run count adds up over them
  // and the stub lives as long as any of them.
  struct Forward final : Transfer {
    explicit Forward(std::shared_ptr<Stub> s) : stub(std::move(s)) {}
    Result run(Run run) override { return stub->run(std::move(run)); }
    std::shared_ptr<Stub> stub;
  };
  return [stub] { return std::unique_ptr<Transfer>(std::make_unique<Forward>(stub)); };
}

// The registry with the given transfers; a null one stays uninstalled.
SourceKindRegistry registry_of(std::shared_ptr<StubTransfer> http, std::shared_ptr<StubTransfer> ftp,
                               std::shared_ptr<StreamJob> stream) {
  // A pointer left null installs no factory, which is how the tests reach the errors for a missing
  // transfer.
  SourceKindRegistry registry;
  if (http) {
    EXPECT_TRUE(registry.install(SourceKindId::Http,
                                 SegmentedFactory(forwarding_to<SegmentedTransfer, StubTransfer, SegmentedRun,
                                                                SegmentedResult>(std::move(http)))));
  }
  if (ftp) {
    EXPECT_TRUE(registry.install(SourceKindId::Ftp,
                                 SegmentedFactory(forwarding_to<SegmentedTransfer, StubTransfer, SegmentedRun,
                                                                SegmentedResult>(std::move(ftp)))));
  }
  if (stream) {
    // The stub type here is StreamJob itself, not StubStream, so any stream job can be passed in.
    EXPECT_TRUE(registry.install(
        SourceKindId::Stream,
        StreamFactory(forwarding_to<StreamJob, StreamJob, StreamRun, StreamResult>(std::move(stream)))));
  }
  return registry;
}

// The default body: all 100 of 100 bytes done, and no state to resume from.
SegmentedResult completed(const SegmentedRun&) {
  return {FinishedDownload{"/downloads/file.bin", 100, 100, {}, ChecksumState::None}, std::nullopt};
}

records::DownloadRequest request_for(std::string url) {
  records::DownloadRequest r;
  r.url = std::move(url);
  // Not zero, so that a test can find the value again in the job's own limiter.
  r.speed_limit = 4096;
  return r;
}

struct RunFixture {
  std::shared_ptr<Engine> engine = testing::test_engine();
  std::shared_ptr<StubTransfer> http = std::make_shared<StubTransfer>(completed);
  std::shared_ptr<StubTransfer> ftp = std::make_shared<StubTransfer>(completed);

  // Built anew from the current pointers, so a test that swaps `http` or `ftp` has to do so before
  // it starts the job.
  SourceKindRegistry registry() const { return registry_of(http, ftp, nullptr); }

  // Starts without a saved state and without extra limiters.
  std::shared_ptr<JobHandle> start(std::string url) {
    return start_download(engine, registry(), request_for(std::move(url)), std::nullopt, {});
  }
};

TEST(JobStart, FtpsMakesAnFtpJobThatRunsTheFtpSupervisor) {
  RunFixture f;
  auto job = f.start("ftps://files.example.test/a.iso");
  EXPECT_EQ((*job->lock_meta())->kind, JobKind::Ftp);
  EXPECT_EQ(job->limiter()->limit(), 4096u);
  // The run counts and the status below are final only once the wait has returned.
  ASSERT_TRUE(job->wait());
  EXPECT_EQ(f.ftp->runs, 1);
  EXPECT_EQ(f.http->runs, 0);
  EXPECT_EQ((*job->lock_meta())->status, JobStatus::Completed);
}

struct SchemeCase {
  const char* name;
  const char* url;
  JobKind kind;
  int http_runs;
  std::string failure;  // empty: completes
};

void PrintTo(const SchemeCase& c, std::ostream* os) { *os << c.name; }

class JobSchemes : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(JobSchemes, PickTheTransferOrFailAsInvalidUrl) {
  const SchemeCase& c = GetParam();
  RunFixture f;
  auto job = f.start(c.url);
  auto events = job->events();  // the first receiver: it has seen everything
  // The kind is set even for an address that can't be used: anything that is not FTP counts as
  // Http, though no transfer runs for it.
  EXPECT_EQ((*job->lock_meta())->kind, c.kind);
  const JobOutcome outcome = job->wait();
  EXPECT_EQ(f.http->runs, c.http_runs);
  EXPECT_EQ(f.ftp->runs, 0);
  if (c.failure.empty()) {
    EXPECT_TRUE(outcome);
    return;
  }
  // The message holds the reason and then the address in quotes, so the user can see what was
  // refused.
  EXPECT_EQ(outcome, JobOutcome(std::unexpected(EngineError::invalid_url(c.failure))));
  EXPECT_EQ((*job->lock_meta())->status, JobStatus::Failed);
  EXPECT_EQ(testing::drain_names(*events), (std::vector<std::string>{"StatusChanged", "Failed"}));
  // The job failed before a transfer could set a source, so there is nothing to resume from.
  EXPECT_EQ(job->checkpoint().value(), std::nullopt);
  EXPECT_EQ(job->resume_state().value(), std::nullopt);
}

// "ftpx" shows that the scheme must match in full and not just begin with "ftp". The last two rows
// fail while the address is parsed, before any scheme is chosen.
INSTANTIATE_TEST_SUITE_P(
    Table, JobSchemes,
    ::testing::Values(SchemeCase{"https", "https://example.test/f", JobKind::Http, 1, ""},
                      SchemeCase{"http", "http://example.test/f", JobKind::Http, 1, ""},
                      SchemeCase{"sftp", "sftp://example.test/f", JobKind::Http, 0,
                                 R"(unsupported scheme sftp: "sftp://example.test/f")"},
                      SchemeCase{"gopher", "gopher://example.test/f", JobKind::Http, 0,
                                 R"(unsupported scheme gopher: "gopher://example.test/f")"},
                      SchemeCase{"ftpx", "ftpx://example.test/f", JobKind::Http, 0,
                                 R"(unsupported scheme ftpx: "ftpx://example.test/f")"},
                      SchemeCase{"not_an_address", "not a url", JobKind::Http, 0,
                                 R"(relative URL without a base: "not a url")"},
                      SchemeCase{"port_out_of_range", "http://example.test:70000/f", JobKind::Http, 0,
                                 R"(invalid port number: "http://example.test:70000/f")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JobRun, TheSupervisorTakesTheItemsAndItsResultIsKept) {
  RunFixture f;
  records::ResumeState kept;
  kept.url = "https://example.test/f";
  kept.segments = {{0, 10, 100}};
  auto queue = Limiter::create(1000);
  // Captures by reference, which holds because the test waits for the job before `kept` and `f` go
  // out of scope.
  f.http = std::make_shared<StubTransfer>([&](SegmentedRun& run) -> SegmentedResult {
    EXPECT_EQ(run.request.url, "https://example.test/f");
    EXPECT_EQ(run.saved, kept);
    // One limiter, the queue's, was passed to start_download, and one arrives.
    EXPECT_EQ(run.limiters.size(), 1u);
    EXPECT_EQ(run.engine, f.engine);
    EXPECT_EQ(run.job->stop_reason(), StopReason::None);
    return {std::unexpected(EngineError::paused()), kept};
  });
  auto job = start_download(f.engine, f.registry(), request_for("https://example.test/f"), kept, {queue});
  EXPECT_EQ(job->wait(), JobOutcome(std::unexpected(EngineError::paused())));
  // The state returned by the supervisor beside its error becomes the job's final state.
  EXPECT_EQ(job->checkpoint().value(), kept);
  // With the run over, nobody takes commands any more, so the call fails at once instead of
  // waiting for an answer.
  EXPECT_EQ(job->change_url("https://example.test/g").error(), EngineError::internal("the download is not running"));
}

TEST(JobRun, AThrowingSupervisorEndsTheJobAsInternal) {
  RunFixture f;
  f.http = std::make_shared<StubTransfer>([](SegmentedRun&) -> SegmentedResult {
    // Must be caught inside the job: an exception that left its thread would end the whole
    // process, and one that was lost would leave wait() blocked.
    throw std::runtime_error("table exploded");
  });
  auto job = f.start("https://example.test/f");
  auto events = job->events();
  const JobOutcome outcome = job->wait();
  ASSERT_FALSE(outcome);
  ASSERT_TRUE(outcome.error().is(records::EngineErrorKind::Internal));
  // Looks for the thrown text within the message, so the wording around it is free to change.
  EXPECT_NE(outcome.error().get<records::engine_error::Internal>()->message.find("table exploded"), std::string::npos);
  EXPECT_EQ((*job->lock_meta())->status, JobStatus::Failed);
  EXPECT_EQ(testing::drain_names(*events), (std::vector<std::string>{"StatusChanged", "Failed"}));
}

// FTP is a source not built yet, not an internal fault: the text says so and names the address.
TEST(JobRun, FtpWithoutItsTransferIsUnsupported) {
  RunFixture f;
  // Set before start(), which reads the pointer when it builds the registry.
  f.ftp = nullptr;
  auto job = f.start("ftp://example.test/f");
  EXPECT_EQ(job->wait(), JobOutcome(std::unexpected(EngineError::unsupported(
                             R"(FTP downloads are not available yet: "ftp://example.test/f")"))));
}

TEST(JobRun, AMissingHttpTransferEndsTheJobAsInternal) {
  RunFixture f;
  // Unlike FTP, HTTP is expected to be installed, so its absence is reported as an internal error
  // and not as an unsupported address.
  f.http = nullptr;
  auto job = f.start("https://example.test/f");
  EXPECT_EQ(job->wait(), JobOutcome(std::unexpected(EngineError::internal("no transfer for HTTP downloads"))));
}

// Stream jobs.

struct StreamFixture {
  nuvex::testing::fixtures::TempDir dir = *nuvex::testing::fixtures::TempDir::create("job-run");
  std::filesystem::path work = dir / "video.mp4.vandupart.d";
  std::shared_ptr<Engine> engine = testing::test_engine();

  // Puts a file in the work folder, so that discarding it means removing a folder that is not
  // empty.
  StreamFixture() {
    std::filesystem::create_directory(work);
    std::ofstream(work / "seg-000000.bin") << "data";
  }

  // The state the stub streams hand back. It names the real work folder, and tests compare against
  // a fresh copy of it.
  records::ResumeState on_disk() const {
    records::ResumeState s;
    s.kind = records::ResumeKind::Media;
    s.url = "https://example.test/master.m3u8";
    s.resumable = true;
    s.media = records::MediaResumeState{"hls", {"video"}, {3}, {0}, work};
    return s;
  }

  // A stream job that runs until the job is stopped and then ends as the stop says.
  std::shared_ptr<StubStream> stops_on_signal() {
    // Captures `this`, so the fixture has to outlive the job; the tests make sure of it by
    // waiting.
    return std::make_shared<StubStream>([this](StreamRun& run) -> StreamResult {
      std::stop_token stop = run.job->stop_token();
      std::mutex m;
      std::condition_variable_any cv;
      std::unique_lock lock(m);
      // The predicate is always false and nothing notifies, so the stop alone ends the wait. A
      // stop requested before this point counts too, and the call then returns at once.
      cv.wait(lock, stop, [] { return false; });
      // The reason is read after waking, so it is the one the job settled on.
      return {std::unexpected(stop_error(run.job->stop_reason())), on_disk()};
    });
  }

  std::shared_ptr<JobHandle> start(std::shared_ptr<StreamJob> stream, std::string url = "https://example.test/master.m3u8") {
    StreamJobRequest request;
    request.url = std::move(url);
    // Takes a registry with nothing but the stream factory; HTTP and FTP stay uninstalled, which a
    // stream job does not need.
    return start_media(engine, registry_of(nullptr, nullptr, std::move(stream)), std::move(request), std::nullopt, {});
  }
};

TEST(MediaJob, ANonHttpSchemeEndsAtOnceWithoutFetching) {
  StreamFixture f;
  auto stream = f.stops_on_signal();
  // FTP is fine for a plain download but refused for a stream.
  auto job = f.start(stream, "ftp://example.test/master.m3u8");
  EXPECT_EQ((*job->lock_meta())->kind, JobKind::Media);
  EXPECT_EQ(job->wait(), JobOutcome(std::unexpected(
                             EngineError::invalid_url(R"(unsupported scheme ftp: "ftp://example.test/master.m3u8")"))));
  // Had the stub been run, the wait above would have hung, since nobody stops this job.
  EXPECT_EQ(stream->runs, 0);
  EXPECT_EQ(job->checkpoint().value(), std::nullopt);
}

TEST(MediaJob, ChangeAddressIsRefusedAndTheStreamRunsOn) {
  StreamFixture f;
  auto stream = f.stops_on_signal();
  auto job = f.start(stream);
  // The stub sits in its wait and reads no commands, so the refusal comes from the job around it,
  // while the stream is still running.
  EXPECT_EQ(job->change_url("https://example.test/other.m3u8").error(),
            EngineError::unsupported("changing the address of a stream"));
  EXPECT_FALSE(job->has_ended());
  // Needed to end the stub's wait; without a stop the next line would never return.
  job->stop(StopReason::Pause);
  EXPECT_EQ(job->wait(), JobOutcome(std::unexpected(EngineError::paused())));
  EXPECT_EQ(stream->runs, 1);
  EXPECT_EQ(job->change_url("https://example.test/other.m3u8").error(),
            EngineError::internal("the download is not running"));
}

// Error and `keeps` are separate columns because one does not follow from the other: Cancel and
// Abort give the same error kind but treat the folder differently.
struct StreamStopCase {
  const char* name;
  StopReason reason;
  records::EngineErrorKind error;
  bool keeps;  // the work folder and the final state
};

void PrintTo(const StreamStopCase& c, std::ostream* os) { *os << c.name; }

class MediaJobStop : public ::testing::TestWithParam<StreamStopCase> {};

TEST_P(MediaJobStop, OnlyCancelDiscardsTheWorkFolderAndTheState) {
  const StreamStopCase& c = GetParam();
  StreamFixture f;
  auto job = f.start(f.stops_on_signal());
  job->stop(c.reason);
  const JobOutcome outcome = job->wait();
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(outcome.error().is(c.error));
  // The stub neither deletes the folder nor holds back its state, so what is missing after a
  // cancel was dropped by the job itself.
  EXPECT_EQ(std::filesystem::exists(f.work), c.keeps);
  EXPECT_EQ(job->checkpoint().value(), c.keeps ? std::optional(f.on_disk()) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Reasons, MediaJobStop,
                         ::testing::Values(StreamStopCase{"cancel", StopReason::Cancel, records::EngineErrorKind::Cancelled, false},
                                           StreamStopCase{"abort", StopReason::Abort, records::EngineErrorKind::Cancelled, true},
                                           StreamStopCase{"pause", StopReason::Pause, records::EngineErrorKind::Paused, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MediaJob, ASuccessfulStreamStoresNoFinalState) {
  StreamFixture f;
  auto job = f.start(std::make_shared<StubStream>([&](StreamRun& run) -> StreamResult {
    EXPECT_EQ(run.job->clock().now() >= run.started, true);
    // Hands back a state along with the success, to show that the job drops it: a finished stream
    // has nothing to resume.
    return {FinishedDownload{"/downloads/video.mp4", 4, 4, {}, ChecksumState::None}, f.on_disk()};
  }));
  ASSERT_TRUE(job->wait());
  EXPECT_EQ(job->checkpoint().value(), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(f.work));  // the stream job tidies its own folder
}

TEST(MediaJob, AThrowingStreamEndsTheJobAsInternal) {
  StreamFixture f;
  // An int is not a std::exception, so a handler for that type alone would miss it. It carries no
  // text, so just the error kind is checked.
  auto job = f.start(std::make_shared<StubStream>([](StreamRun&) -> StreamResult { throw 42; }));
  const JobOutcome outcome = job->wait();
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(outcome.error().is(records::EngineErrorKind::Internal));
  EXPECT_EQ((*job->lock_meta())->status, JobStatus::Failed);
}

TEST(JobRun, UrlSchemeIsThePartBeforeTheFirstColon) {
  EXPECT_EQ(url_scheme("https://a.test/x:y"), "https");
  EXPECT_EQ(url_scheme("no-colon"), "");
  EXPECT_EQ(url_scheme(":x"), "");
}

}  // namespace
}  // namespace nuvex::engine::core
