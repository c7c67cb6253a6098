/*
 * Downloads files over FTP and FTPS from vsftpd, Pure-FTPd and a scripted server, and checks the
 * outcome by length and SHA-256 digest, by the events the job sent and by the commands the server
 * logged. A download test puts a file into the server's folder, builds a request, starts a job and
 * waits for its outcome with finish(). The tests on the two real servers cover TLS, logins and a
 * connection limit. Those on the scripted server pick an exact behaviour by scenario name, and
 * where the moment matters they wait on its log before they act.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-engine/core/job/job_events.hpp"
#include "nuvex-engine/http/client/tls_config.hpp"
#include "nuvex-engine/http/probe.hpp"
#include "nuvex-engine/records/error_text.hpp"
#include "nuvex-engine/tests/transfer/support/job_harness.hpp"
#include "nuvex-engine/transfer/source_kinds.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/pure_ftpd.hpp"
#include "testing/launchers/scripted_ftp.hpp"
#include "testing/launchers/vsftpd.hpp"

namespace nuvex::engine::transfer {
namespace {

namespace fixtures = nuvex::testing::fixtures;
using records::EngineError;
using testing::launchers::FtpConnectionLog;
using testing::launchers::PureFtpd;
using testing::launchers::ScriptedFtp;
using testing::launchers::Vsftpd;
using test::loopback_engine;
using test::request_for;
using test::start_job;
// The cached content file copied to where a server serves it.
fixtures::ContentFile serve_copy(const std::filesystem::path& folder, std::uint64_t size, std::uint64_t seed) {
  auto cached = fixtures::content_file(size, seed);
  EXPECT_TRUE(cached.has_value());
  // EXPECT_TRUE records a failure but goes on, and ASSERT_TRUE cannot be used in a function that
  // returns a value, so this return keeps the missing file from being dereferenced.
  if (!cached) return {};
  // Overwriting lets a second call for the same folder replace file.bin; without the option
  // copy_file reports an error when the target exists.
  std::filesystem::copy_file(cached->path, folder / "file.bin", std::filesystem::copy_options::overwrite_existing);
  // The read bit for others is added to the bits already there, so a server process that runs
  // under another account can still open the copy.
  std::filesystem::permissions(folder / "file.bin", std::filesystem::perms::others_read, std::filesystem::perm_options::add);
  auto copy = *cached;
  // Size and digest stay those of the cached file, since the bytes are the same; the path alone
  // moves to the served copy.
  copy.path = folder / "file.bin";
  return copy;
}

records::DownloadRequest ftp_request(std::string url, const std::filesystem::path& dir, std::uint8_t connections,
                                     std::optional<records::Credentials> login = std::nullopt) {
  auto request = request_for(std::move(url), dir);
  request.connections = connections;
  request.auth = std::move(login);
  return request;
}

// A whole download that must complete with the file's digest.
void expect_complete(test::RunningJob& job, const fixtures::ContentFile& file) {
  // finish() comes first because the length and the path of the file are part of its outcome. The
  // ASSERT below leaves this helper and not the test that called it, so a test's later checks
  // still run after a failed download.
  auto outcome = job.finish();
  ASSERT_TRUE(outcome.has_value()) << records::debug_text(outcome.error());
  EXPECT_EQ(outcome->length, file.size);
  // The digest depends on the place of each byte, so a range written at a wrong offset fails here
  // even when the length is right.
  EXPECT_EQ(fixtures::sha256_file_hex(outcome->final_path).value_or(""), file.sha256);
}

// Builds an engine that goes straight to the server without a proxy and whose TLS set-up is made
// from the given CA file, which is how a test server's own certificate can be accepted.
std::shared_ptr<core::Engine> engine_trusting(const std::string& ca_file) {
  core::EngineConfig config;
  config.proxy.value = records::ProxyConfig::None{};
  return core::Engine::create(config, http::engine_tls_build(std::filesystem::path(ca_file)));
}

struct ServerRow {
  const char* name;
  bool tls;
};
void PrintTo(const ServerRow& row, std::ostream* os) { *os << row.name; }

class VsftpdSegmented : public ::testing::TestWithParam<ServerRow> {};

TEST_P(VsftpdSegmented, A64MiBFileOverFourConnectionsEndsWithItsDigest) {
  NUVEX_LAUNCH_OR_SKIP(server, Vsftpd::start({.tls = GetParam().tls}));
  const auto file = serve_copy(server.files(), 64 * MiB, 21);
  auto out = fixtures::TempDir::create("ftp-out").value();
  // The row's flag has to steer the server, the engine and the URL alike: the FTPS row needs the
  // engine built with this server's CA file, while the plain row has no certificate to check.
  auto engine = GetParam().tls ? engine_trusting(server.ca_file()) : loopback_engine();
  auto job = start_job(engine, ftp_request(server.url("/file.bin", GetParam().tls), out.path(), 4));
  expect_complete(job, file);
}

// The last argument turns the row's name into the test's suffix, giving Schemes/VsftpdSegmented
// with the endings /Ftp and /Ftps. gtest wants these names unique and without spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Schemes, VsftpdSegmented, ::testing::Values(ServerRow{"Ftp", false}, ServerRow{"Ftps", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FtpTransfer, PureFtpdServesA64MiBFileToAVirtualUserOverFourConnections) {
  NUVEX_LAUNCH_OR_SKIP(server, PureFtpd::start({.tls = true}));
  const auto file = serve_copy(server.files(), 64 * MiB, 22);
  auto out = fixtures::TempDir::create("ftp-out").value();
  auto job = start_job(engine_trusting(server.ca_file()),
                       ftp_request(server.url("/file.bin", true), out.path(), 4, records::Credentials{"joe", "secret"}));
  expect_complete(job, file);
}

TEST(FtpTransfer, AWrongPasswordOnPureFtpdFailsAsAuthenticationRequired) {
  NUVEX_LAUNCH_OR_SKIP(server, PureFtpd::start({}));
  serve_copy(server.files(), MiB, 23);
  auto out = fixtures::TempDir::create("ftp-out").value();
  auto job = start_job(loopback_engine(),
                       ftp_request(server.url("/file.bin"), out.path(), 4, records::Credentials{"joe", "wrong"}));
  const auto outcome = job.finish();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), EngineError::auth_required());
  // A refused login is final: trying the same password again could not help, so the job must end
  // without having announced a retry.
  EXPECT_TRUE(job.all<core::job_event::Retrying>().empty());
}

// A refusal lowers the connections only while another of the download's connections is open;
// one seen alone is retried. At full speed the two admitted connections could fetch the whole
// file before a refused one has its 421, so every refusal came alone and no limit was learned. At
// 1 MiB/s each, the admitted connections stay open for seconds while the refused ones retry.
TEST(FtpTransfer, VsftpdsLimitPerAddressLowersTheConnectionsAndTheFileCompletes) {
  NUVEX_LAUNCH_OR_SKIP(server, Vsftpd::start({.max_per_ip = 2, .max_rate = MiB}));
  const auto file = serve_copy(server.files(), 8 * MiB, 24);
  auto out = fixtures::TempDir::create("ftp-out").value();
  auto job = start_job(loopback_engine(), ftp_request(server.url("/file.bin"), out.path(), 4));
  expect_complete(job, file);
  // The request asks for four connections and the server admits two from one address. The job has
  // to report the limit it learned, and the first report may already name no more than two.
  const auto limits = job.all<core::job_event::ServerLimit>();
  // ASSERT is needed here, because front() on an empty list is undefined behaviour.
  ASSERT_FALSE(limits.empty()) << "server connection limit detected";
  EXPECT_LE(limits.front().connections, 2U);
}

// Adds up a command over all the connections of the log, repeats included: one connection with two
// RETRs and another with one give 3.
std::size_t count_verb(const std::vector<FtpConnectionLog>& log, std::string_view verb) {
  std::size_t n = 0;
  for (const auto& c : log) {
    const auto verbs = c.verbs();
    n += static_cast<std::size_t>(std::count(verbs.begin(), verbs.end(), verb));
  }
  return n;
}

// Each test calls start() itself, since the scenario differs from test to test. A skip or a failed
// ASSERT inside start() returns from start() alone, so a test must check server_ straight after
// the call and leave when it is null.
class ScriptedFtpTransfer : public ::testing::Test {
 protected:
  void start(const std::string& scenario, std::uint64_t size = 4 * MiB, std::uint64_t rate = 0) {
    auto started = ScriptedFtp::start({.scenario = scenario, .rate = rate});
    // A missing server program skips the test, as it says nothing about the engine; another launch
    // error falls through to the ASSERT and fails it.
    if (!started && started.error().kind == testing::launchers::LaunchError::Kind::missing_binary) {
      GTEST_SKIP() << started.error().message;
    }
    ASSERT_TRUE(started.has_value()) << started.error().message;
    server_ = std::move(*started);
    // The file is placed after the launch because the folder to put it in comes from the running
    // server. Each scripted test uses the same seed, so files of one size have the same content.
    file_ = serve_copy(server_->files(), size, 25);
  }
  // Without a retry count the request's max_retries is left unset, and without a saved state the
  // job begins a new download.
  test::RunningJob run(std::uint8_t connections, std::optional<std::uint32_t> retries = std::nullopt,
                       std::optional<records::ResumeState> saved = std::nullopt) {
    auto request = ftp_request(server_->url("/file.bin"), out_.path(), connections);
    request.max_retries = retries;
    return start_job(loopback_engine(), std::move(request), std::move(saved));
  }
  std::unique_ptr<ScriptedFtp> server_;
  fixtures::ContentFile file_;
  fixtures::TempDir out_ = fixtures::TempDir::create("ftp-out").value();
};

// At full speed a worker started late could find the file fetched already and never log in. At
// 1 MiB/s a connection the file lasts seconds, so each of the four has a range of its own; a
// worker holding the probe's session that found nothing to claim leaves it to the next one.
TEST_F(ScriptedFtpTransfer, FourWorkersLogInFourTimesTheFirstOnTheProbesSession) {
  start("normal", 12 * MiB, MiB);
  if (!server_) return;
  auto job = run(4);
  expect_complete(job, file_);
  const auto log = server_->talking_connections();
  // SIZE marks the probe in the log: a worker that logs in for itself is expected to send none, so
  // a connection with both SIZE and RETR is the probe's session taken over by a worker.
  const auto probes = std::count_if(log.begin(), log.end(), [](const FtpConnectionLog& c) { return c.has("SIZE"); });
  EXPECT_EQ(probes, 1) << "one probe";
  EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                          [](const FtpConnectionLog& c) { return c.has("SIZE") && c.has("RETR"); }))
      << "the first worker ran on the probe's session";
  // Every further login is a worker's: one per connection the download kept, and one per range
  // that ended before the end of the file. A login that asked for no range is one the file's
  // completion cut short: one per worker at most.
  EXPECT_GE(count_verb(log, "USER"), 4U);
  // Connections with SIZE are left out, so the probe's own login does not count as an idle one.
  const auto idle_logins = std::count_if(log.begin(), log.end(), [](const FtpConnectionLog& c) {
    return c.has("USER") && !c.has("SIZE") && !c.has("RETR");
  });
  EXPECT_LE(idle_logins, 4);
  for (const auto& c : log) {
    // A connection whose range stopped short carries no further range.
    const auto verbs = c.verbs();
    if (std::count(verbs.begin(), verbs.end(), "RETR") > 1) {
      EXPECT_TRUE(c.has("REST")) << "a reused connection continues at an offset";
    }
  }
}

TEST_F(ScriptedFtpTransfer, AFileOfUnknownSizeIsFetchedWholeOverOneConnection) {
  start("size-550");
  if (!server_) return;
  auto job = run(4);
  expect_complete(job, file_);
  // Four connections were allowed, but without a size there is no end to split towards, so one
  // RETR from the start has to fetch it all and no REST may appear.
  EXPECT_EQ(count_verb(server_->talking_connections(), "RETR"), 1U);
  EXPECT_EQ(count_verb(server_->talking_connections(), "REST"), 0U);
  const auto probed = job.all<core::job_event::Probed>();
  ASSERT_EQ(probed.size(), 1U);
  EXPECT_FALSE(probed[0].info->total.has_value());
  EXPECT_FALSE(probed[0].info->ranged);
}

TEST_F(ScriptedFtpTransfer, A426AfterPartOfAFileOfUnknownSizeNeverCompletes) {
  start("size-550-cut-426");
  if (!server_) return;
  // One connection and one retry bound the test: the job soon has to give up with the error
  // instead of trying on.
  auto job = run(1, 1);
  const auto outcome = job.finish();
  ASSERT_FALSE(outcome.has_value()) << "a cut file was finished as complete";
  // With no size to compare against, the server's closing reply is the one sign that the data was
  // cut, so its text must reach the error.
  EXPECT_EQ(outcome.error(), EngineError::network("FTP data: transfer not confirmed: 426 Connection closed; transfer aborted."))
      << records::debug_text(outcome.error());
  // The final name must not appear, or a cut file would look like a finished one.
  EXPECT_FALSE(std::filesystem::exists(out_.path() / "file.bin"));
}

TEST_F(ScriptedFtpTransfer, ADataConnectionResetMidRangeIsRetriedAndCompletes) {
  start("reset-data");
  if (!server_) return;
  auto job = run(1);
  expect_complete(job, file_);
  const auto log = server_->talking_connections();
  // One RETR was broken by the reset and at least one more had to follow it; the digest alone
  // would not show that the reset took place.
  EXPECT_GE(count_verb(log, "RETR"), 2U);
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const FtpConnectionLog& c) { return c.has("REST"); }))
      << "the retry continues where the reset left off";
}

// The engine's time-outs are ten minutes here, so a pause that only a time-out ended would be
// seen far past the bound; a loaded machine stays well within it.
TEST_F(ScriptedFtpTransfer, APauseWhileRetrsReplyIsHeldEndsTheJobPausedAtOnce) {
  start("hold-retr");
  if (!server_) return;
  core::EngineConfig config;
  config.connect_timeout = std::chrono::minutes(10);
  config.read_timeout = std::chrono::minutes(10);
  auto job = start_job(loopback_engine(config), ftp_request(server_->url("/file.bin"), out_.path(), 1));
  // The pause must arrive while the reply to RETR is outstanding. Without this wait it could hit
  // the login or the probe, and the test would check another path.
  ASSERT_TRUE(server_->wait_for([](const auto& log) {
    return std::any_of(log.begin(), log.end(), [](const FtpConnectionLog& c) { return c.has("RETR"); });
  }));
  // The time is taken before the stop is requested, so the bound covers the whole way from the
  // request to the job's end.
  const auto asked = std::chrono::steady_clock::now();
  job.job().stop_source().request_stop(core::StopReason::Pause);
  const auto outcome = job.finish();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), EngineError::paused());
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::minutes(1));
}

records::ResumeState ftp_saved(const fixtures::TempDir& out, const fixtures::ContentFile& file, std::string url,
                               std::vector<records::SegmentState> segments) {
  auto state = test::saved_download(out.path(), "file.bin", file.all_bytes(), std::move(segments), std::move(url));
  // The kind is what marks the state as an FTP download; it is set after the shared helper has
  // filled in the paths, bytes and segments.
  state.kind = records::ResumeKind::Ftp;
  return state;
}

TEST_F(ScriptedFtpTransfer, ASavedStateResumesAtItsPositionsAndEndsWithTheDigest) {
  start("normal");
  if (!server_) return;
  const std::uint64_t half = file_.size / 2;
  // Each segment holds its start, the position reached and its end. For the 4 MiB file half is
  // 2097152, so the first goes on at 1048576 and the second at 2197152, the two offsets looked for
  // in the REST commands below.
  auto saved = ftp_saved(out_, file_, server_->url("/file.bin"),
                         {{0, half / 2, half}, {half, half + 100'000, file_.size}});
  auto job = run(2, std::nullopt, saved);
  expect_complete(job, file_);
  std::vector<std::string> rests;
  for (const auto& c : server_->talking_connections()) {
    for (const auto& line : c.commands) {
      // A REST 0 asks for the start of the file and says nothing about resuming, so it is left
      // out.
      if (line.starts_with("REST ") && line != "REST 0") rests.push_back(line);
    }
  }
  // The two workers run side by side and may send their commands in either order, so each offset
  // is searched for in the whole list.
  EXPECT_TRUE(std::find(rests.begin(), rests.end(), "REST " + std::to_string(half / 2)) != rests.end());
  EXPECT_TRUE(std::find(rests.begin(), rests.end(), "REST " + std::to_string(half + 100'000)) != rests.end());
}

TEST_F(ScriptedFtpTransfer, ASavedStateOfAnotherSizeFailsAsAValidatorMismatchAndKeepsItsPartFile) {
  start("normal");
  if (!server_) return;
  auto saved = ftp_saved(out_, file_, server_->url("/file.bin"), {{0, 1000, file_.size}});
  // One byte more than the server reports is enough to make the saved state belong to another
  // file.
  saved.total_size = file_.size + 1;
  auto job = run(2, std::nullopt, saved);
  const auto outcome = job.finish();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), EngineError::validator_mismatch());
  // The bytes fetched earlier must outlive the refusal, and the absence of RETR shows that the job
  // stopped before asking for data.
  EXPECT_TRUE(std::filesystem::exists(saved.part_path));
  EXPECT_EQ(count_verb(server_->talking_connections(), "RETR"), 0U);
}

TEST_F(ScriptedFtpTransfer, TheLinkProbeReportsSizeNameAndRestartAndEndsWithQuit) {
  start("normal");
  if (!server_) return;
  (void)segmented_source_kinds();  // installs the FTP link probe
  const auto info = http::probe(*loopback_engine(), request_for(server_->url("/file.bin"), out_.path()));
  ASSERT_TRUE(info.has_value()) << records::debug_text(info.error());
  EXPECT_EQ(info->total, file_.size);
  EXPECT_EQ(info->file_name, "file.bin");
  EXPECT_TRUE(info->ranged);
  // The server may log the end of the connection after the probe has returned, so the test waits
  // for the closed mark before it reads the last command.
  ASSERT_TRUE(server_->wait_for([](const auto& log) {
    return std::any_of(log.begin(), log.end(), [](const FtpConnectionLog& c) { return c.closed && c.has("SIZE"); });
  }));
  const auto log = server_->talking_connections();
  ASSERT_EQ(log.size(), 1U);
  EXPECT_EQ(log[0].verbs().back(), "QUIT");
}

TEST_F(ScriptedFtpTransfer, AFileMissingEverywhereFailsTheJobWithItsPath) {
  start("size-550-mdtm-550");
  if (!server_) return;
  auto job = run(4);
  const auto outcome = job.finish();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), EngineError::ftp("550 /file.bin not found"));
  // A missing file is a final answer, so the job must fail at once with the server's reply and
  // without a retry.
  EXPECT_TRUE(job.all<core::job_event::Retrying>().empty());
}

}  // namespace
}  // namespace nuvex::engine::transfer
