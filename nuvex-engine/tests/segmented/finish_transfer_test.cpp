/*
 * Checks finish_transfer(), which turns the end of a transfer into a result, either a file in its
 * final place or an error. A completed transfer has its size and checksum checked on the part file
 * before that file is moved and recorded. A stopped or failed one has its writer checkpointed to
 * obtain resume ranges, except on cancel, which deletes the part file. Finish bundles the inputs,
 * and FakeJob logs what is done to the job, so the tests can compare the result, the files on disk
 * and the order of calls.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-engine/segmented/finish_transfer.hpp"
#include "nuvex-engine/storage/checksum.hpp"
#include "nuvex-engine/tests/segmented/support/fake_range_source.hpp"
#include "nuvex-engine/tests/segmented/support/writer_fixture.hpp"

namespace nuvex::engine::segmented {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using records::EngineErrorKind;
using testing::pattern_blocks;
using testing::WriterFixture;

// The job side of the finish: records what was done to it, in order.
class FakeJob final : public FinishingJob {
 public:
  // Empty means the size is not known. record_final_file() fills it in, which lets a test see that
  // the length was learned from the file.
  std::optional<std::uint64_t> total;
  std::optional<std::string> modified;
  std::vector<std::string> calls;
  // This stays empty until record_final_file() is called, so it also shows that no final file was
  // recorded.
  std::optional<fs::path> final_path;

  Result<std::optional<std::uint64_t>> total_size() const override {
    // The interface makes this method const, yet the look-up has to appear in the log. The cast is
    // allowed because the tests hold no FakeJob that is itself const.
    const_cast<FakeJob*>(this)->calls.push_back("total_size");
    return total;
  }
  Result<void> change_status(core::StatusEvent event) override {
    calls.push_back("status " + std::string(core::status_event_name(event)));
    return {};
  }
  Result<void> record_final_file(const fs::path& path, std::uint64_t length) override {
    calls.push_back("final " + std::to_string(length));
    final_path = path;
    total = length;
    return {};
  }
  // This call leaves no entry in the log, so counts of calls do not depend on it.
  Result<std::optional<std::string>> last_modified() const override { return modified; }
  void emit_link_expired() override { calls.push_back("link_expired"); }
};

// part_total sizes the writer's fixture and nothing else. The size the job expects is set
// separately through job.total, so a test can make the two disagree.
struct Finish {
  explicit Finish(std::uint64_t part_total) : f(part_total, 64 * 1024 * 1024, 1024 * 1024) {
    final_path = f.dir / "file.bin";
    // The start is taken before a test moves the clock, so the elapsed time is just what the test
    // advances.
    started = f.clock.now();
  }

  // Sends [0, n) as blocks of worker 1 on segment 0 (left pending in the writer).
  void send(std::uint64_t n) {
    std::uint64_t at = 0;
    // Each offset is the sum of the block sizes already sent, so a short last block needs no
    // special care. A failed ASSERT_TRUE leaves this helper but not the test that called it.
    for (const Block& b : pattern_blocks(0, n, 4096)) {
      ASSERT_TRUE(f.send(1, 0, at, b));
      at += b.size();
    }
  }

  RunResult run(TransferEnd end) {
    // 1234 comes back as outcome->fetched. It differs from the file lengths used here, so the two
    // cannot be mixed up unnoticed.
    return finish_transfer(FinishInputs{std::move(end), job, *f.writer, f.part_path, final_path, request, 1234,
                                        started, f.clock, finishing});
  }

  WriterFixture f;
  FakeJob job;
  records::DownloadRequest request;
  fs::path final_path;
  concurrency::Clock::time_point started;
  FinishingHook finishing;
};

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// With job.total empty there is no size to check against. The 5000 bytes found are taken as the
// total and reported to the job.
TEST(FinishTransfer, UnknownSizeTakesTheLengthAndMovesTheFileIntoPlace) {
  Finish t(0);
  t.send(5000);
  t.f.clock.advance(3s);
  const auto r = t.run(TransferEnd::completed());
  ASSERT_TRUE(r.outcome) << records::debug_text(r.outcome.error());
  EXPECT_EQ(r.outcome->final_path, t.final_path);
  EXPECT_EQ(r.outcome->length, 5000u);
  EXPECT_EQ(r.outcome->fetched, 1234u);
  EXPECT_EQ(r.outcome->elapsed, 3s);
  EXPECT_EQ(r.outcome->checksum, ChecksumState::None);
  EXPECT_FALSE(r.resume_ranges);
  EXPECT_EQ(t.job.total, 5000u);
  EXPECT_EQ(t.job.calls.front(), "status final checks");
  EXPECT_FALSE(fs::exists(t.f.part_path));
  EXPECT_EQ(fs::file_size(t.final_path), 5000u);
  // The blocks are still in the writer when run() starts, and the completed path writes them out
  // with a single flush.
  EXPECT_EQ(t.f.writer->stats().flushes, 1u);
}

// The caller hears of the finish while the file is still its part file, before anything moves;
// the steps a crash test holds come after, in order, each with the file where that step left it.
TEST(FinishTransfer, TheFinishIsToldBeforeTheMoveAndEachStepAfterIt) {
  Finish t(0);
  t.send(5000);
  std::vector<std::string> seen;
  t.finishing = [&](const fs::path& final_path, std::uint64_t length) {
    EXPECT_EQ(final_path, t.final_path);
    EXPECT_TRUE(fs::exists(t.f.part_path));
    EXPECT_FALSE(fs::exists(final_path));
    seen.push_back("finishing " + std::to_string(length) + " after " + std::to_string(t.job.calls.size()) + " calls");
  };
  set_finish_step_observer([&](FinishStep step, const fs::path& path) {
    // A step counts as placed only when the new name exists and the part name is gone, so a move
    // that is half done would show as "part".
    const bool placed = fs::exists(path) && !fs::exists(t.f.part_path);
    seen.push_back(std::to_string(static_cast<int>(step)) + (placed ? " placed" : " part"));
  });
  const auto r = t.run(TransferEnd::completed());
  // The observer is set through a free function and outlives the run. It refers to locals of this
  // test, so it has to be cleared before they go out of scope.
  set_finish_step_observer({});
  ASSERT_TRUE(r.outcome) << records::debug_text(r.outcome.error());
  // Told after the status and size look-up, before the final file is recorded.
  EXPECT_EQ(seen, (std::vector<std::string>{"finishing 5000 after 2 calls", "0 part", "1 placed", "2 placed"}));
  EXPECT_EQ(t.job.calls.back(), "final 5000");
}

// No block is sent: the part file has 999 bytes from the start, and its length on disk is compared
// with the 1000 the job expects. The finishing hook must stay silent, since it announces a file
// that passed the checks.
TEST(FinishTransfer, AShortFileFailsTheSizeCheckAndStaysUnderItsPartName) {
  Finish t(999);
  t.job.total = 1000;
  t.finishing = [](const fs::path&, std::uint64_t) { ADD_FAILURE() << "a short file is no finish"; };
  const auto r = t.run(TransferEnd::completed());
  ASSERT_FALSE(r.outcome);
  EXPECT_EQ(r.outcome.error(), EngineError::internal("file has 999 bytes, expected 1000"));
  EXPECT_FALSE(r.resume_ranges);
  EXPECT_TRUE(fs::exists(t.f.part_path));
  EXPECT_FALSE(fs::exists(t.final_path));
}

struct ChecksumCase {
  const char* name;
  bool upper_case;
  bool matches;
};

// GoogleTest finds this function by argument lookup and prints the name of the case instead of its
// raw bytes.
void PrintTo(const ChecksumCase& c, std::ostream* os) { *os << c.name; }

class Checksums : public ::testing::TestWithParam<ChecksumCase> {};

// With Overwrite a bad download moved into place would destroy the good file. The digest is
// therefore checked on the part file, and a mismatch leaves both files where they are. Upper-case
// hex in the request must match just as well.
TEST_P(Checksums, AreComparedBeforeTheFileReplacesAnything) {
  const auto& c = GetParam();
  Finish t(4096);
  t.send(4096);
  // The blocks must be in the file before its digest is read here; without the checkpoint they
  // would still be pending in the writer.
  ASSERT_TRUE(t.f.writer->checkpoint(false));
  const auto digest = storage::file_digest(t.f.part_path, records::ChecksumAlgo::Sha256).value();
  std::string hex = c.matches ? digest : std::string(64, '0');
  if (c.upper_case) {
    for (char& ch : hex) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  t.request.checksum = records::ExpectedChecksum{records::ChecksumAlgo::Sha256, hex};
  // A good file already sits at the final name and the policy is to overwrite it.
  t.request.destination.conflict = records::ConflictPolicy::Overwrite;
  { std::ofstream(t.final_path) << "the good old file"; }

  const auto r = t.run(TransferEnd::completed());
  if (c.matches) {
    ASSERT_TRUE(r.outcome) << records::debug_text(r.outcome.error());
    EXPECT_EQ(r.outcome->checksum, ChecksumState::Verified);
    EXPECT_EQ(fs::file_size(t.final_path), 4096u);
    return;
  }
  ASSERT_FALSE(r.outcome);
  // The error carries the expected digest, the actual one and the path of the part file that was
  // kept, in that order.
  EXPECT_EQ(r.outcome.error(), EngineError::checksum_mismatch(std::string(64, '0'), digest, t.f.part_path));
  EXPECT_EQ(read_all(t.final_path), "the good old file");
  EXPECT_TRUE(fs::exists(t.f.part_path));
  EXPECT_FALSE(t.job.final_path);
}

INSTANTIATE_TEST_SUITE_P(Cases, Checksums,
                         ::testing::Values(ChecksumCase{"lower_case_match", false, true},
                                           ChecksumCase{"upper_case_match", true, true},
                                           ChecksumCase{"mismatch_keeps_the_old_file", false, false}));

// A date that can be read becomes the file's modification time. One that cannot is worth a single
// warning, and the transfer still succeeds.
TEST(FinishTransfer, ServerTimestampIsAppliedOrOnlyWarnedAbout) {
  {
    Finish t(10);
    t.request.use_server_timestamp = true;
    t.job.modified = "Wed, 21 Oct 2015 07:28:00 GMT";
    const auto r = t.run(TransferEnd::completed());
    ASSERT_TRUE(r.outcome);
    struct stat st {};
    ASSERT_EQ(::stat(t.final_path.c_str(), &st), 0);
    // 21 October 2015, 07:28:00 GMT, in seconds since 1970.
    EXPECT_EQ(st.st_mtime, 1445412480);
  }
  Finish t(10);
  t.request.use_server_timestamp = true;
  t.job.modified = "yesterday at noon";
  log::CapturedLog captured;
  const auto r = t.run(TransferEnd::completed());
  ASSERT_TRUE(r.outcome);
  std::size_t warnings = 0;
  for (const auto& rec : captured.sink().records()) {
    // Filtering by target, level and the start of the message keeps other log records out of the
    // count.
    if (rec.target == "nuvex_engine::transfer" && rec.level == log::Level::warn &&
        rec.message.starts_with("could not apply server timestamp (yesterday at noon): ")) {
      ++warnings;
    }
  }
  EXPECT_EQ(warnings, 1u);
}

// Pause and None both end as paused and Abort as cancelled. Unlike Cancel, Abort still keeps the
// part file and gives resume ranges.
TEST(FinishTransfer, PauseAndAbortKeepThePartFileWithItsConfirmedRanges) {
  for (const auto reason : {core::StopReason::Pause, core::StopReason::None, core::StopReason::Abort}) {
    SCOPED_TRACE(std::string(core::stop_reason_name(reason)));
    Finish t(64 * 1024);
    t.send(20'000);  // still pending in the writer: the flush before the checkpoint writes it
    const auto r = t.run(TransferEnd::stopped(reason));
    ASSERT_FALSE(r.outcome);
    EXPECT_EQ(r.outcome.error(), reason == core::StopReason::Abort ? EngineError::cancelled() : EngineError::paused());
    ASSERT_TRUE(r.resume_ranges);
    // One segment from 0 to 65536 is confirmed up to 20000, so a resume would go on from byte
    // 20000.
    EXPECT_EQ(*r.resume_ranges, (std::vector<SegmentState>{{0, 20'000, 64 * 1024}}));
    EXPECT_TRUE(fs::exists(t.f.part_path));
    EXPECT_EQ(t.f.writer->stats().flushes, 2u);  // the checkpoint's and the close's
    // Nothing is reported to the job on this path, not even a change of status.
    EXPECT_TRUE(t.job.calls.empty());
  }
}

// Cancel has to work with blocks still pending, with a writer that is already closed, and with the
// part file already gone. Repeating it gives the same answer. No resume ranges are returned, since
// there is no file left to resume.
TEST(FinishTransfer, CancelDeletesThePartFileEvenAfterTheWriterClosed) {
  {
    Finish t(4096);
    t.send(4096);
    const auto r = t.run(TransferEnd::stopped(core::StopReason::Cancel));
    EXPECT_EQ(r.outcome.error(), EngineError::cancelled());
    EXPECT_FALSE(r.resume_ranges);
    EXPECT_FALSE(fs::exists(t.f.part_path));
    EXPECT_EQ(t.f.confirmed(0), 0u);  // dropped unwritten
  }
  Finish t(4096);
  ASSERT_TRUE(t.f.writer->close(false));
  auto r = t.run(TransferEnd::stopped(core::StopReason::Cancel));
  EXPECT_EQ(r.outcome.error(), EngineError::cancelled());
  EXPECT_FALSE(fs::exists(t.f.part_path));
  r = t.run(TransferEnd::stopped(core::StopReason::Cancel));  // already gone: no error
  EXPECT_EQ(r.outcome.error(), EngineError::cancelled());
}

TEST(FinishTransfer, AFailedTransferReportsLinkExpiryFirstAndKeepsItsResumeRanges) {
  Finish t(8192);
  t.send(8192);
  // The 8192 bytes sent are checkpointed although the transfer failed, so the segment's position
  // stands at 8192. The error passed in comes back unchanged.
  const auto r = t.run(TransferEnd::failed(EngineError::link_expired()));
  EXPECT_EQ(r.outcome.error(), EngineError::link_expired());
  ASSERT_TRUE(r.resume_ranges);
  EXPECT_EQ((*r.resume_ranges)[0].pos, 8192u);
  ASSERT_FALSE(t.job.calls.empty());
  EXPECT_EQ(t.job.calls.front(), "link_expired");
  EXPECT_TRUE(fs::exists(t.f.part_path));
}

TEST(FinishTransfer, AWriterFailureEndsTheCompletePathWithTheWritersError) {
  // A writer on a full disk: its run fails and the error is stored.
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  Finish t(4096);
  // This writer has its own table and file. The fixture supplies the job, the paths and the
  // budget, so the part file checked at the end is the fixture's.
  auto table = std::make_shared<SegmentTable>(4096, 4096, true);
  auto writer = SegmentWriter::spawn(storage::File(fd), table, t.f.budget, {t.f.budget_bytes, 4096, &t.f.clock});
  ASSERT_TRUE(writer);
  auto permit = (*writer)->reserve(4096).value();
  // The block is accepted although it cannot be written; the error comes to light in
  // finish_transfer().
  ASSERT_TRUE((*writer)->write_block(1, 0, 0, pattern_blocks(0, 4096, 4096)[0], std::move(*permit)));
  // The inputs are built by hand because run() would pass the fixture's own writer. The finishing
  // hook is left out and takes its default.
  const auto r = finish_transfer(FinishInputs{TransferEnd::completed(), t.job, **writer, t.f.part_path,
                                              t.final_path, t.request, 0, t.started, t.f.clock});
  ASSERT_FALSE(r.outcome);
  EXPECT_TRUE(r.outcome.error().is(EngineErrorKind::NoSpace)) << records::debug_text(r.outcome.error());
  EXPECT_FALSE(r.resume_ranges);
  EXPECT_TRUE(fs::exists(t.f.part_path));
  EXPECT_FALSE(fs::exists(t.final_path));

  // On the failure path a checkpoint that cannot be had only loses the resume ranges.
  Finish gone(4096);
  // An aborted writer has no checkpoint to give. The transfer's own error must still be the one
  // reported, and the missing ranges are the only loss.
  gone.f.writer->abort();
  const auto failed = gone.run(TransferEnd::failed(EngineError::network("reset")));
  EXPECT_EQ(failed.outcome.error(), EngineError::network("reset"));
  EXPECT_FALSE(failed.resume_ranges);
}

}  // namespace
}  // namespace nuvex::engine::segmented
