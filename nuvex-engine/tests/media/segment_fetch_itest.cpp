/*
 * Fetches single segments through fetch_media_segment and checks the body that is kept, the byte
 * count in the progress record and the error of a failed attempt. Range tests plan a part of a
 * larger file; key tests encrypt known text, serve it with its key and compare the decrypted
 * result. A large unencrypted body goes to a temporary file, which store_segment then puts at its
 * final path. A failed attempt comes straight back to the test, which repeats it by calling again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "nuvex-engine/media/job/segment_fetch.hpp"
#include "nuvex-engine/storage/atomic_write.hpp"
#include "nuvex-engine/storage/media_work.hpp"
#include "support/aes_encrypt.hpp"
#include "support/media_rig.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/eventually.hpp"
#include "testing/http_server/gtest_fixture.hpp"

namespace nuvex::engine::media {
namespace {

using records::EngineError;
using test::make_rig;
using test::one_segment;
using testing::fixtures::content_bytes;
using testing::http_server::Content;
using testing::http_server::Reply;
using testing::http_server::ScriptedServerTest;

constexpr AesKey kKey{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// Its bytes run opposite to the key's, so passing the two in the wrong order would not give back
// the plain text.
constexpr Iv kIv{16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

// Reads the segment back from disk after store_segment, so that a spilled body, which has no bytes
// in memory, can be compared too.
std::string fetched_text(FetchedSegment& segment, const std::filesystem::path& at) {
  EXPECT_TRUE(store_segment(segment, at).has_value());
  return testing::fixtures::read_text_file(at).value();
}

class SegmentFetch : public ScriptedServerTest {
 protected:
  std::expected<FetchedSegment, FetchFailure> fetch(test::MediaRig& rig, std::uint64_t index = 0) {
    // The index counts over all tracks and must name an existing segment, as the result of the
    // lookup is dereferenced directly. The empty stop token can never ask for a stop.
    return fetch_media_segment(*rig, index, *locate_segment(rig->tracks, index), {});
  }
};

TEST_F(SegmentFetch, ARangeAnswered200KeepsTheRangeAndStopsReadingAfterIt) {
  const std::string whole = content_bytes(1, 0, 4 << 20);
  server().serve("/all.mp4", Content::of(whole));
  server().script("/all.mp4", {Reply().ignore_range()});
  auto rig = make_rig({one_segment(server().url("/all.mp4"), ByteRange{100, 200})});
  auto got = fetch(rig);
  ASSERT_TRUE(got.has_value()) << records::debug_text(got.error().error);
  // ByteRange leaves out its end: 100 to 200 is 100 bytes, while the inclusive HTTP header below
  // says 100-199.
  EXPECT_EQ(got->bytes, whole.substr(100, 100));
  // Bytes outside the range are thrown away and must not count as downloaded.
  EXPECT_EQ(rig->progress->downloaded_now(), 100u);
  const auto requests = server().requests_for("/all.mp4");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].range_header, "bytes=100-199");
  EXPECT_EQ(requests[0].status, 200);
  // With most of the 4 MiB body unread the connection cannot be used again, so the client has to
  // close it.
  EXPECT_TRUE(server().wait_for_connection_closed(requests[0].connection, std::chrono::seconds(30)));
}

// One row of the table below. An empty error means that the answer must be accepted. The name
// becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores.
struct RangeAnswer {
  const char* name;
  Reply reply;
  std::optional<EngineError> error;
};

class SegmentFetchRangeAnswer : public ScriptedServerTest, public ::testing::WithParamInterface<RangeAnswer> {};

TEST_P(SegmentFetchRangeAnswer, IsCheckedByItsFirstByte) {
  const std::string whole = content_bytes(2, 0, 1000);
  server().serve("/r.bin", Content::of(whole));
  server().script("/r.bin", {GetParam().reply});
  auto rig = make_rig({one_segment(server().url("/r.bin"), ByteRange{100, 200})});
  auto got = fetch_media_segment(*rig, 0, rig->tracks[0].segments[0], {});
  if (GetParam().error) {
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().error, *GetParam().error);
  } else {
    ASSERT_TRUE(got.has_value()) << records::debug_text(got.error().error);
    EXPECT_EQ(got->bytes, whole.substr(100, 100));
  }
}

// Only the start of Content-Range decides: 0 instead of 100 is refused, and so is a partial answer
// without the header, as its position is unknown. A wrong total (5000 for 1000) or last byte (999
// for 199) passes while the body has the planned 100 bytes.
const RangeAnswer kRangeAnswers[] = {
    {"starting_elsewhere", Reply().content_range_start(0),
     EngineError::network("unexpected Content-Range for a media segment")},
    {"other_total", Reply().content_range_total(5000), std::nullopt},
    {"other_last_byte", Reply().header("Content-Range", "bytes 100-999/1000"), std::nullopt},
    {"without_content_range", Reply().without_header("Content-Range"),
     EngineError::network("unexpected Content-Range for a media segment")},
    {"not_found", Reply::with_status(404, "gone"), EngineError::http(404)},
};
INSTANTIATE_TEST_SUITE_P(Rows, SegmentFetchRangeAnswer, ::testing::ValuesIn(kRangeAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SegmentFetch, A206WithoutARangeRequestIsTheWholeSegment) {
  // No range was planned, so there is no position to check and the whole body counts as the
  // segment.
  server().script("/s.ts", {Reply::with_status(206, "partial-looking body")});
  auto rig = make_rig({one_segment(server().url("/s.ts"))});
  auto got = fetch(rig);
  ASSERT_TRUE(got.has_value()) << records::debug_text(got.error().error);
  EXPECT_EQ(got->bytes, "partial-looking body");
  EXPECT_FALSE(server().requests_for("/s.ts")[0].range_header.has_value());
}

TEST_F(SegmentFetch, ABodyOneByteShortIsTruncatedAndItsBytesCountedOut) {
  // The file ends one byte before the planned range does: a whole answer of 99 bytes.
  server().serve("/r.bin", Content::of(content_bytes(3, 0, 199)));
  auto rig = make_rig({one_segment(server().url("/r.bin"), ByteRange{100, 200})});
  // Starts above zero to tell subtraction from a reset: 7 + 99 - 99 has to give 7 again.
  rig->progress->downloaded() = 7;
  auto got = fetch(rig);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().error, EngineError::network("media segment truncated"));
  EXPECT_EQ(rig->progress->downloaded_now(), 7u);
}

TEST_F(SegmentFetch, AStallLongerThanTheReadTimeoutBetweenChunksIsATimeout) {
  server().serve("/slow.ts", Content::of(content_bytes(4, 0, 4096)));
  server().script("/slow.ts", {Reply().stall_after(1000)});
  // This limit runs in real time, since nothing advances the rig's clock here.
  auto rig = make_rig({one_segment(server().url("/slow.ts"))}, {.read_timeout = std::chrono::seconds(1)});
  auto got = fetch(rig);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().error, EngineError::timeout());
  server().release_stalls();
}

TEST_F(SegmentFetch, AStopEndsTheAttemptAsStopped) {
  server().serve("/held.ts", Content::of(content_bytes(5, 0, 4096)));
  server().script("/held.ts", {Reply().stall_after(100)});
  auto rig = make_rig({one_segment(server().url("/held.ts"))});
  std::stop_source stop;
  auto attempt = std::async(std::launch::async, [&] {
    return fetch_media_segment(*rig, 0, rig->tracks[0].segments[0], stop.get_token());
  });
  ASSERT_TRUE(server().wait_for_stalls(1, std::chrono::seconds(30)));
  stop.request_stop();
  auto got = attempt.get();
  ASSERT_FALSE(got.has_value());
  // A stop has its own flag, so a caller can tell it from a download error.
  EXPECT_TRUE(got.error().stopped);
  server().release_stalls();
}

TEST_F(SegmentFetch, TwoWorkersNeedingOneKeyMakeOneKeyRequestAndDecrypt) {
  const std::string plain_a = content_bytes(6, 0, 3000);
  const std::string plain_b = content_bytes(7, 0, 2000);
  server().serve("/a.ts", Content::of(test::aes_128_cbc_encrypt(kKey, kIv, plain_a)));
  server().serve("/b.ts", Content::of(test::aes_128_cbc_encrypt(kKey, kIv, plain_b)));
  server().serve("/k.bin", Content::of(std::string(reinterpret_cast<const char*>(kKey.data()), kKey.size())));
  // The key comes slowly, so the second worker finds the first one holding the cache's lock.
  server().script("/k.bin", {Reply().trickle(8)});
  const SegmentKey key{server().url("/k.bin"), kIv};
  TrackPlan track = one_segment(server().url("/a.ts"), std::nullopt, key);
  // Both segments name the same key address, so one request has to serve both.
  track.segments.push_back({std::nullopt, server().url("/b.ts"), key});
  auto rig = make_rig({track});
  auto first = std::async(std::launch::async, [&] { return fetch(rig, 0); });
  auto second = std::async(std::launch::async, [&] { return fetch(rig, 1); });
  auto a = first.get();
  auto b = second.get();
  ASSERT_TRUE(a.has_value()) << records::debug_text(a.error().error);
  ASSERT_TRUE(b.has_value()) << records::debug_text(b.error().error);
  EXPECT_EQ(a->bytes, plain_a);
  EXPECT_EQ(b->bytes, plain_b);
  EXPECT_EQ(server().requests_for("/k.bin").size(), 1u);
  // The padding that decryption removed is counted out again.
  EXPECT_EQ(rig->progress->downloaded_now(), plain_a.size() + plain_b.size());
}

TEST_F(SegmentFetch, AKeyOf32BytesIsRefusedAndNotCached) {
  server().serve("/a.ts", Content::of(test::aes_128_cbc_encrypt(kKey, kIv, "hello")));
  server().serve("/k.bin", Content::of(std::string(32, 'k')));
  auto rig = make_rig({one_segment(server().url("/a.ts"), std::nullopt, SegmentKey{server().url("/k.bin"), kIv})});
  auto got = fetch(rig);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().error, EngineError::hls("AES-128 key has 32 bytes, expected 16"));
  // Keeping a wrong key would make later segments fail without the server being asked again.
  EXPECT_EQ(rig->keys.size(), 0u);
  EXPECT_FALSE(fetch(rig).has_value());
  EXPECT_EQ(server().requests_for("/k.bin").size(), 2u);  // fetched again, since nothing was kept
}

TEST_F(SegmentFetch, AnEndlessKeyBodyIsReadOnlyToItsLimit) {
  server().serve("/a.ts", Content::of(test::aes_128_cbc_encrypt(kKey, kIv, "hello")));
  server().serve("/k.bin", Content::of(std::string(4 << 20, 'k')));
  // Chunked replies carry no Content-Length, so the limit has to act while the body is being read.
  server().script("/k.bin", {Reply().chunked(4096)});
  auto rig = make_rig({one_segment(server().url("/a.ts"), std::nullopt, SegmentKey{server().url("/k.bin"), kIv})});
  auto got = fetch(rig);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().error, EngineError::hls("AES-128 key has more than 65536 bytes, expected 16"));
}

TEST_F(SegmentFetch, ALargeUnencryptedSegmentIsWrittenToItsTemporaryFileAsItArrives) {
  const std::string whole = content_bytes(8, 0, 30 << 20);
  server().serve("/single.mp4", Content::of(whole));
  // Holding the reply at 20 of 30 MiB leaves time to look at the temporary file while the download
  // is unfinished.
  server().script("/single.mp4", {Reply().stall_after(20 << 20)});
  auto rig = make_rig({one_segment(server().url("/single.mp4"))});
  auto attempt = std::async(std::launch::async, [&] { return fetch(rig); });
  ASSERT_TRUE(server().wait_for_stalls(1, std::chrono::seconds(60)));
  const auto final_path = storage::segment_file_path(rig->work_dir, 0);
  const auto temp = storage::atomic_temp_path(final_path);
  EXPECT_TRUE(testing::fixtures::eventually(
      [&] {
        std::error_code ec;
        // On failure file_size returns the largest value, which would pass the comparison, so ec
        // has to be checked as well, and after the call.
        return std::filesystem::file_size(temp, ec) > (8u << 20) && !ec;
      },
      std::chrono::seconds(60)));
  server().release_stalls();  // cuts the answer: the attempt fails, the next one is answered whole
  EXPECT_TRUE(attempt.get().error().error.is(records::EngineErrorKind::Network));
  auto got = fetch(rig);
  ASSERT_TRUE(got.has_value()) << records::debug_text(got.error().error);
  // A spilled segment has its data in the file alone: bytes stays empty and length holds the size.
  EXPECT_TRUE(got->spill.has_value());
  EXPECT_TRUE(got->bytes.empty());
  EXPECT_EQ(got->length, whole.size());
  EXPECT_EQ(fetched_text(*got, final_path), whole);
  EXPECT_FALSE(std::filesystem::exists(temp));
}

TEST_F(SegmentFetch, AnEncryptedSegmentPastItsMemoryBoundIsRefused) {
  // One AES block of 16 bytes over the limit set below. The content is no real ciphertext, which
  // does not matter as it is refused before decryption.
  server().serve("/huge.ts", Content::of(std::string((1 << 20) + 16, 'x')));
  server().serve("/k.bin", Content::of(std::string(reinterpret_cast<const char*>(kKey.data()), kKey.size())));
  auto rig = make_rig({one_segment(server().url("/huge.ts"), std::nullopt, SegmentKey{server().url("/k.bin"), kIv})});
  rig->encrypted_limit = 1 << 20;  // 256 MiB in use
  auto got = fetch(rig);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().error, EngineError::network("media segment too large"));
  // The size is checked before the key is asked for, so a segment that is refused costs no key
  // request.
  EXPECT_TRUE(server().requests_for("/k.bin").empty());
}

TEST_F(SegmentFetch, CookiesAndLoginsGoOnlyToTheStreamsOwnOrigin) {
  // A second server listening at the same time has an address of its own, which makes it another
  // origin.
  auto other = testing::http_server::ScriptedServer::start().value();
  server().serve("/own.ts", Content::of("own"));
  other->serve("/elsewhere.ts", Content::of("elsewhere"));
  TrackPlan track = one_segment(server().url("/own.ts"));
  track.segments.push_back({std::nullopt, other->url("/elsewhere.ts"), std::nullopt});
  auto rig = make_rig({track}, {.own_origin = server().origin()});
  rig->headers.append("cookie", "session=1");
  rig->headers.append("authorization", "Bearer t");
  rig->headers.append("referer", "https://site.example/");
  ASSERT_TRUE(fetch(rig, 0).has_value());
  ASSERT_TRUE(fetch(rig, 1).has_value());
  const auto own = server().requests_for("/own.ts").at(0);
  const auto far = other->requests_for("/elsewhere.ts").at(0);
  EXPECT_EQ(own.header("cookie"), "session=1");
  EXPECT_EQ(own.header("authorization"), "Bearer t");
  EXPECT_FALSE(far.header("cookie").has_value());
  EXPECT_FALSE(far.header("authorization").has_value());
  // The referer is no credential, so it still goes to the other origin.
  EXPECT_EQ(far.header("referer"), "https://site.example/");
}

}  // namespace
}  // namespace nuvex::engine::media
