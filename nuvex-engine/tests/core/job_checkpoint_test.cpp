/*
 * Checks which resume state a job reports, and when it reports none. The fixture joins a JobHandle
 * to a real SegmentTable, part file and SegmentWriter; install() makes the table and writer the
 * job's source, and queue_block() plays a worker that fetched some bytes. Two readings are
 * compared: resume_state() takes what the source says right now, while checkpoint() first has the
 * writer confirm the blocks queued so far and gives nullopt if it can't. Once finish() has stored
 * a final state, both return that one.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

#include "nuvex-base/concurrency/byte_semaphore.hpp"
#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/segmented/table_source.hpp"
#include "nuvex-engine/segmented/segment_table.hpp"
#include "nuvex-engine/segmented/writer/segment_writer.hpp"
#include "nuvex-engine/storage/part_file.hpp"
#include "support/job_fakes.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::engine::core {
namespace {

using records::EngineError;
using records::SegmentState;
using segmented::Block;
using segmented::SegmentTable;
using segmented::SegmentWriter;
Block bytes_block(std::size_t n, std::byte value) {
  std::vector<std::byte> bytes(n, value);
  return Block::copy_of(bytes);
}

// A segmented job over a real part file, its table and its writer thread.
struct CheckpointFixture {
  // Declared first because the two paths below are built from it, and so destroyed last, after the
  // writer that works inside the folder.
  nuvex::testing::fixtures::TempDir dir = *nuvex::testing::fixtures::TempDir::create("job-checkpoint");
  std::filesystem::path part = dir / "f.bin.vandupart";
  std::filesystem::path final_path = dir / "f.bin";
  std::shared_ptr<concurrency::ByteSemaphore> budget = concurrency::ByteSemaphore::create(4 * 1024 * KiB);
  std::shared_ptr<SegmentTable> table;
  std::shared_ptr<SegmentWriter> writer;
  JobHandle::Created created = JobHandle::create("https://example.test/f.bin", JobKind::Http, 0);
  // Refers into `created`, so it has to stay below it.
  JobHandle& job = *created.job;

  // `file` is the writer's file; none opens the part file.
  explicit CheckpointFixture(int fd = -1) {
    // Segments read as start, next byte, end. The first has 40 of its 100 bytes, the second has
    // none, and both lie within a total of 200.
    table = testing::shared_table({{0, 40, 100}, {100, 100, 200}}, 200);
    // With the default fd of -1 this is an empty placeholder, replaced on the next line by the
    // opened part file.
    storage::File file(fd);
    if (fd < 0) file = *storage::open_part_file(part, true, 200, true);
    writer = *SegmentWriter::spawn(std::move(file), table, budget, {4 * 1024 * KiB, 64 * KiB, nullptr});
    auto meta = job.lock_meta();
    (*meta)->total = 200;
    (*meta)->resumable = true;
    (*meta)->etag = "\"v1\"";
    (*meta)->part_path = part;
    (*meta)->final_path = final_path;
  }
  // The result is dropped on purpose: some tests have already closed the writer or made its disk
  // fail.
  ~CheckpointFixture() { (void)writer->close(false); }

  // Kept apart from the constructor so that a test can look at a job that has no source yet.
  // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, not
  // the test.
  void install() { ASSERT_TRUE(job.set_source(JobSource(segmented::make_table_source(table, writer)))); }

  // Worker 1 fetches [40, 60) of segment 0 and queues it for the writer.
  void queue_block() {
    ASSERT_TRUE(table->claim_index(0, 1));
    // Moves the segment's next byte from 40 to 60 before anything is written, which is why a state
    // taken from the table alone can run ahead of the disk.
    table->record_fetched(0, 1, 40, 20);
    // The permit for 20 bytes matches the block's size and travels with it to the writer. The
    // result is double: an error, or a permit that may be absent.
    auto permit = writer->reserve(20);
    ASSERT_TRUE(permit && *permit);
    ASSERT_TRUE(writer->write_block(1, 0, 40, bytes_block(20, std::byte{0x5A}), std::move(**permit)));
  }
};

TEST(JobCheckpoint, WithoutASourceOrAFinalPathThereIsNoState) {
  auto [job, commands] = JobHandle::create("https://example.test/f", JobKind::Http, 0);
  EXPECT_EQ(job->resume_state().value(), std::nullopt);
  EXPECT_EQ(job->checkpoint().value(), std::nullopt);

  // Here the source is present and only the final path is missing.
  CheckpointFixture f;
  f.install();
  (*f.job.lock_meta())->final_path.reset();
  EXPECT_EQ(f.job.resume_state().value(), std::nullopt);
  EXPECT_EQ(f.job.checkpoint().value(), std::nullopt);
}

TEST(JobCheckpoint, BuildsAStateFromTheMetaData) {
  CheckpointFixture f;
  // No source is installed, so the segments can only come from this argument; {0, 5, 200} differs
  // from the fixture's table to make that visible.
  auto built = f.job.build_resume_state({{0, 5, 200}});
  ASSERT_TRUE(built && *built);
  const records::ResumeState& s = **built;
  EXPECT_EQ(s.version, 1u);
  EXPECT_EQ(s.kind, records::ResumeKind::Http);
  EXPECT_EQ(s.url, "https://example.test/f.bin");
  EXPECT_EQ(s.final_url, std::nullopt);
  EXPECT_EQ(s.part_path, f.part);
  EXPECT_EQ(s.final_path, f.final_path);
  EXPECT_EQ(s.total_size, 200u);
  EXPECT_EQ(s.etag, "\"v1\"");
  EXPECT_TRUE(s.resumable);
  EXPECT_EQ(s.segments, (std::vector<SegmentState>{{0, 5, 200}}));
  EXPECT_EQ(s.media, std::nullopt);
}

TEST(JobCheckpoint, ACheckpointCoversEveryBlockQueuedBeforeIt) {
  CheckpointFixture f;
  f.install();
  f.queue_block();
  auto state = f.job.checkpoint();
  ASSERT_TRUE(state && *state);
  // 40 + 20 = 60 for the first segment; the second was not touched.
  EXPECT_EQ((*state)->segments, (std::vector<SegmentState>{{0, 60, 100}, {100, 100, 200}}));
  // What the checkpoint confirmed is on disk, and the state read at once now agrees.
  std::vector<std::byte> bytes(20);
  // A separate descriptor reads the file itself, independent of anything the writer holds in
  // memory.
  const int fd = ::open(f.part.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::pread(fd, bytes.data(), bytes.size(), 40), 20);
  ::close(fd);
  EXPECT_EQ(bytes, std::vector<std::byte>(20, std::byte{0x5A}));
  EXPECT_EQ(f.job.resume_state().value(), *state);
}

TEST(JobCheckpoint, AClosedWriterGivesNoState) {
  CheckpointFixture f;
  f.install();
  ASSERT_TRUE(f.writer->close(false));
  EXPECT_EQ(f.job.checkpoint().value(), std::nullopt);
  // The state read at once still comes from the table.
  ASSERT_TRUE(f.job.resume_state().value());
}

TEST(JobCheckpoint, AWriterStoppedByADiskErrorGivesNoState) {
  // On Linux, writes to /dev/full fail with ENOSPC, which gives a real disk error without filling
  // a disk. The descriptor goes to the fixture's File.
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  CheckpointFixture f(fd);
  f.install();
  f.queue_block();
  // Comes before the look at error(): the checkpoint waits for the queued block, so the writer has
  // met its failure by then.
  EXPECT_EQ(f.job.checkpoint().value(), std::nullopt);
  ASSERT_TRUE(f.writer->error());
  EXPECT_TRUE(f.writer->error()->is(records::EngineErrorKind::NoSpace));
  EXPECT_EQ(f.job.checkpoint().value(), std::nullopt);  // and again on the next try
}

TEST(JobCheckpoint, AfterTheEndTheFinalStateIsGivenWithoutAskingTheWriter) {
  CheckpointFixture f;
  f.install();
  // A closed writer can't confirm a checkpoint, so a state returned below must be the one passed
  // to finish().
  ASSERT_TRUE(f.writer->close(false));
  records::ResumeState final_state;
  final_state.url = "https://example.test/f.bin";
  final_state.segments = {{0, 40, 100}, {100, 100, 200}};
  f.job.finish(std::unexpected(EngineError::paused()), final_state);
  EXPECT_EQ(f.job.checkpoint().value(), final_state);
  EXPECT_EQ(f.job.resume_state().value(), final_state);
}

TEST(JobCheckpoint, AfterAnEndWithoutFinalStateResumeStateStillReadsTheSource) {
  CheckpointFixture f;
  f.install();
  f.job.finish(std::unexpected(EngineError::http(500)), std::nullopt);
  // The writer is still open here; it is the job's end without a stored state that leaves the
  // checkpoint empty.
  EXPECT_EQ(f.job.checkpoint().value(), std::nullopt);
  ASSERT_TRUE(f.job.resume_state().value());
}

TEST(JobCheckpoint, AStreamsStateComesFromItsMediaProgress) {
  auto [job, commands] = JobHandle::create("https://example.test/m.m3u8", JobKind::Media, 0);
  auto media = std::make_shared<testing::FakeMediaSource>();
  media->media = records::MediaResumeState{"hls", {"v"}, {4}, {0, 1}, "/tmp/w.d"};
  // The cast to the base pointer hands JobSource the media type it takes, while `media` still
  // points at the same fake for the comparison below.
  ASSERT_TRUE(job->set_source(JobSource(std::static_pointer_cast<MediaSource>(media))));
  EXPECT_EQ(job->checkpoint().value(), std::nullopt);  // no paths yet
  {
    auto meta = job->lock_meta();
    (*meta)->part_path = "/tmp/m.mp4.vandupart";
    (*meta)->final_path = "/tmp/m.mp4";
  }
  auto state = job->checkpoint().value();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->kind, records::ResumeKind::Media);
  EXPECT_EQ(state->media, media->media);
  EXPECT_EQ(job->resume_state().value(), state);
}

}  // namespace
}  // namespace nuvex::engine::core
