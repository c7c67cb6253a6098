/*
 * Checks what listing a zip archive over HTTP returns and what it costs in requests. Archive bytes
 * from a fixture or a builder are put on a server, `open_remote` opens the address, and
 * `list_remote_zip` reads the end of the file first and then the pieces it still lacks. The tests
 * compare the listed names or the error, then the server's own request log, so a read the tally
 * missed would still show. The last test repeats the listing against nginx and counts the reads in
 * its access log.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "nuvex-engine/http/remote_reader.hpp"
#include "nuvex-engine/zipdir/remote_zip.hpp"
#include "nuvex-engine/zipdir/zip_format.hpp"
#include "support/zip_files.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/gtest_fixture.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::engine::zipdir {
namespace {

using testing::http_server::ByteRange;
using testing::http_server::Content;
using testing::http_server::Reply;
using testing::http_server::ScriptedServerTest;
using testing::launchers::Nginx;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string rather than an error, so it shows up later as a failed expectation.
std::string fixture_bytes(const char* name) {
  std::ifstream in(test::zip_fixture(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

http::RemoteFile open_remote(const std::string& url) {
  http::HttpDefaults defaults;
  // With the proxy set to none the request goes straight to the test server, so the server's log
  // shows the reads as the client made them.
  defaults.proxy.value = records::ProxyConfig::None{};
  defaults.connect_timeout = std::chrono::seconds(20);
  defaults.read_timeout = std::chrono::seconds(60);
  records::DownloadRequest request;
  request.url = url;
  auto file = http::RemoteFile::open(defaults, request);
  EXPECT_TRUE(file.has_value());
  return std::move(*file);
}

std::vector<std::string> names_of(const std::vector<ZipEntry>& entries) {
  std::vector<std::string> names;
  for (const ZipEntry& e : entries) names.push_back(e.name);
  return names;
}

class RemoteZip : public ScriptedServerTest {};

TEST_F(RemoteZip, ADirectoryInsideTheTailCostsOneRead) {
  const std::string bytes = fixture_bytes("zip64_record_before_locator.zip");
  server().serve("/a.zip", Content::of(bytes));
  ReadTally tally;
  // The size is passed in by the caller, and the listing places its reads from it. The tally is
  // optional; other tests here leave it out and rely on the log alone.
  auto listed = list_remote_zip(open_remote(server().url("/a.zip")), bytes.size(), {}, &tally);
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(names_of(*listed), (std::vector<std::string>{"a.txt", "b.txt"}));
  auto log = server().requests_for("/a.zip");
  ASSERT_EQ(log.size(), 1U);
  // Both ends of a range are inclusive, so the last byte is the size less one. The range starts at
  // 0 because this archive is no longer than the tail.
  EXPECT_EQ(log[0].range, (ByteRange{0, bytes.size() - 1}));
  EXPECT_EQ(tally.reads, 1U);
}

TEST_F(RemoteZip, AFarZip64RecordAndADirectoryInFrontOfTheTailTakeThreeReadsAndNoByteTwice) {
  const std::string bytes = fixture_bytes("zip64_record_far_from_tail.zip");
  server().serve("/far.zip", Content::of(bytes));
  auto listed = list_remote_zip(open_remote(server().url("/far.zip")), bytes.size());
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(names_of(*listed), (std::vector<std::string>{"a.txt", "b.txt"}));
  auto log = server().requests_for("/far.zip");
  ASSERT_EQ(log.size(), 3U);
  // Where the first read starts. The subtraction is unsigned, so it needs an archive at least as
  // long as the tail; the builder sizes and fixtures used with it must keep to that.
  const std::uint64_t tail = bytes.size() - kRemoteTailLength;
  EXPECT_EQ(log[0].range, (ByteRange{tail, bytes.size() - 1}));
  // The range and each of its ends are optional, so they are checked before being dereferenced
  // below.
  ASSERT_TRUE(log[1].range && log[1].range->first && log[1].range->last);
  // Inclusive ends make the length last - first + 1: a record at 100 would be asked for as 100 to
  // 155, which is 56 bytes.
  EXPECT_EQ(*log[1].range->last - *log[1].range->first + 1, kZip64EndRecordLength);
  ASSERT_TRUE(log[2].range && log[2].range->last);
  // The directory's read ends before the tail begins, so it overlaps nothing the first read
  // brought.
  EXPECT_LT(*log[2].range->last, tail);
}

TEST_F(RemoteZip, ADirectoryReachingIntoTheTailIsFetchedOnlyUpToTheTail) {
  // The directory is 204,800 bytes, 200 headers of 1,024 each, and the end record adds 22. It
  // starts at offset 0 and runs into the tail, so the listing has to join the bytes of two reads
  // to find all 200 entries.
  const std::string bytes = test::archive_with_directory_of(200 * 1024);
  server().serve("/big.zip", Content::of(bytes));
  auto listed = list_remote_zip(open_remote(server().url("/big.zip")), bytes.size());
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(listed->size(), 200U);
  auto log = server().requests_for("/big.zip");
  ASSERT_EQ(log.size(), 2U);
  const std::uint64_t tail = bytes.size() - kRemoteTailLength;
  // The second read stops one byte short of the tail. Asking for the whole directory would fetch
  // its end twice.
  EXPECT_EQ(log[1].range, (ByteRange{0, tail - 1}));
}

TEST_F(RemoteZip, AFailedReadGivesItsEngineErrorUnchangedAndABadArchiveItsKind) {
  server().serve("/gone.zip", Content::of(fixture_bytes("empty_archive.zip")));
  // The scripted 404 answers the read in place of the served archive, so the listing fails before
  // it has bytes to judge.
  server().script("/gone.zip", {Reply::with_status(404)});
  auto failed = list_remote_zip(open_remote(server().url("/gone.zip")), 22);
  ASSERT_FALSE(failed.has_value());
  // The error is a variant: a failed read carries an `EngineError`, a refused archive a
  // `ZipDirError`. The status must still be readable here, so the listing may not fold it into a
  // kind of its own.
  const auto* error = std::get_if<records::EngineError>(&failed.error());
  ASSERT_NE(error, nullptr);
  ASSERT_TRUE(error->is(records::EngineErrorKind::Http));
  EXPECT_EQ(error->get<records::engine_error::Http>()->status, 404);

  const std::string split = fixture_bytes("disk_number_1.zip");
  server().serve("/split.zip", Content::of(split));
  // Here the read succeeds and the refusal comes from the archive's content, so the other
  // alternative is expected.
  auto refused = list_remote_zip(open_remote(server().url("/split.zip")), split.size());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(std::get<ZipDirError>(refused.error()), ZipDirError::MultiDisk);
}

// The same listing from nginx: the reads it logs are the reads counted, at most three.
TEST(RemoteZipNginx, ListsEachArchiveInAtMostThreeRangedReads) {
  auto dir = testing::fixtures::TempDir::create("zipdir-nginx");
  ASSERT_TRUE(dir.has_value());
  test::write_bytes(dir->path() / "far.zip", fixture_bytes("zip64_record_far_from_tail.zip"));
  test::write_bytes(dir->path() / "big.zip", test::archive_with_directory_of(kLargestDirectory));
  test::write_bytes(dir->path() / "comment.zip", fixture_bytes("comment_65535_bytes.zip"));
  // Where nginx cannot be launched the test is skipped, not failed.
  NUVEX_LAUNCH_OR_SKIP(nginx, Nginx::start({.root = dir->path()}));
  std::uint64_t total_reads = 0;
  for (const char* name : {"far.zip", "big.zip", "comment.zip"}) {
    SCOPED_TRACE(name);
    // A fresh tally for each archive, so the limit of three holds for each one and not for their
    // sum.
    ReadTally tally;
    const auto size = std::filesystem::file_size(dir->path() / name);
    auto listed = list_remote_zip(open_remote(nginx.url(std::string("/") + name)), size, {}, &tally);
    ASSERT_TRUE(listed.has_value());
    EXPECT_FALSE(listed->empty());
    EXPECT_LE(tally.reads, 3U);
    total_reads += tally.reads;
  }
  // far.zip needs the tail, the ZIP64 record and the directory; big.zip the tail and the
  // directory's front part; comment.zip only the tail, which holds even a comment of 65,535 bytes.
  // A sum of six also catches a read too few, which the limit above lets through.
  EXPECT_EQ(total_reads, 3U + 2U + 1U);
  // Opens the log anew on each call, so lines written since the last look are counted too.
  auto ranged_lines = [&] {
    std::ifstream log(nginx.folder() / "access.log");
    std::size_t n = 0;
    // The comparison adds 1 for a line that holds a byte range and 0 for the others.
    for (std::string line; std::getline(log, line);) n += line.find("range=\"bytes=") != std::string::npos;
    return n;
  };
  // nginx may write its log line after the client already has the reply, so the count is polled.
  // It never goes down, so one request too many cannot settle back to the expected number.
  EXPECT_TRUE(testing::fixtures::eventually([&] { return ranged_lines() == total_reads; })) << ranged_lines();
}

}  // namespace
}  // namespace nuvex::engine::zipdir
