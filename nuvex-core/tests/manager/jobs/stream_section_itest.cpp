/*
 * Runs fetch_stream_section against a scripted local HTTP server and checks both the pieces it
 * returns and the range requests it sends. SetUp serves sample media files, the tests build
 * PlannedStream values whose URLs point at that server, and fetch passes them on with the engine
 * of the fixture. Results are looked up by a stream's file name, while the server's request log
 * shows how much was read.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "nuvex-core/manager/jobs/stream_section.hpp"
#include "support/probe_fixture.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/http_server/gtest_fixture.hpp"
#include "testing/video_fixtures/video_fixtures.hpp"

namespace nuvex::core::manager::jobs {
namespace {

using testing::http_server::Content;
using testing::http_server::ScriptedServerTest;
using video::postprocess::PlannedStream;
using video::postprocess::PostFileRole;

class StreamSection : public ScriptedServerTest {
 protected:
  void SetUp() override {
    ScriptedServerTest::SetUp();
    auto root = nuvex::testing::video_fixtures::video_fixtures();
    // A fatal failure in SetUp keeps the test body from running, so nothing below dereferences a
    // missing root.
    ASSERT_TRUE(root.has_value()) << root.error();
    for (const char* name : {"dash/video.mp4", "dash/audio.m4a", "dash/video_free.mp4", "webm/video.webm"}) {
      server().serve(std::string("/") + name, Content::of(nuvex::testing::fixtures::read_text_file(*root / name).value()));
    }
    server().serve("/en.vtt", Content::of("WEBVTT\n"));
  }

  PlannedStream stream(const char* path, PostFileRole role, const char* file_name) {
    PlannedStream s;
    s.url = server().url(path);
    s.role = role;
    s.file_name = file_name;
    // Subtitles are the only streams marked optional, so a row with another role counts as
    // required.
    s.optional = role == PostFileRole::subtitle;
    return s;
  }

  std::expected<SectionPieces, std::string> fetch(const std::vector<PlannedStream>& streams, double start = 2,
                                                  double length = 2) {
    // The work folder does not exist, so a fetch that succeeds here has done so without files in
    // it. The defaults ask for the part from second 2 to second 4.
    return fetch_stream_section(*engine_, test::direct_settings(), "/nonexistent-work-dir", streams, start, length);
  }

  std::shared_ptr<engine::core::Engine> engine_ = test::direct_engine();
};

TEST_F(StreamSection, AMuxedStreamWithASubtitleGivesOnePieceFromTheFirstBytes) {
  const auto pieces = fetch({stream("/dash/video.mp4", PostFileRole::muxed, "v.f1.mp4"),
                             stream("/en.vtt", PostFileRole::subtitle, "v.en.vtt")});
  ASSERT_TRUE(pieces.has_value()) << pieces.error();
  ASSERT_EQ(pieces->size(), 1U);
  const SectionPiece& piece = pieces->at("v.f1.mp4");
  // The piece may begin before the wanted second but not after it, or the beginning of the part
  // would be missing.
  EXPECT_LE(piece.start_time, 2.0);
  EXPECT_LT(piece.first_byte, piece.end_byte);
  // The byte range is part of the name: bytes 1000 to 5000 would give "v.f1.mp4.1000-5000.piece".
  EXPECT_EQ(piece.piece_file_name,
            "v.f1.mp4." + std::to_string(piece.first_byte) + "-" + std::to_string(piece.end_byte) + ".piece");
  // An MP4 box begins with a four-byte size, so its type stands at offset 4.
  EXPECT_EQ(piece.header.substr(4, 4), "ftyp");
  // One read of the first 64 KiB held the index; the subtitle was not asked for.
  const auto reads = server().requests_for("/dash/video.mp4");
  ASSERT_EQ(reads.size(), 1U);
  ASSERT_TRUE(reads[0].range.has_value());
  EXPECT_EQ(reads[0].range->first, 0U);
  // The last byte of an HTTP range is inclusive, so 0 to 65535 is 65536 bytes.
  EXPECT_EQ(reads[0].range->last, 65535U);
  EXPECT_TRUE(server().requests_for("/en.vtt").empty());
}

TEST_F(StreamSection, VideoAndAudioOfTwoLayoutsAreKeyedByFileName) {
  const auto pieces = fetch({stream("/webm/video.webm", PostFileRole::video, "v.f2.webm"),
                             stream("/dash/audio.m4a", PostFileRole::audio, "v.f3.m4a")});
  ASSERT_TRUE(pieces.has_value()) << pieces.error();
  EXPECT_EQ(pieces->size(), 2U);
  EXPECT_EQ(pieces->at("v.f2.webm").header.substr(0, 4), "\x1A\x45\xDF\xA3");
  EXPECT_TRUE(pieces->contains("v.f3.m4a"));
}

TEST_F(StreamSection, FailuresEndTheWholeFetch) {
  struct Row {
    const char* name;
    std::vector<PlannedStream> streams;
    double length;
    std::string expected_start;
  };
  PlannedStream bad_url = stream("/dash/video.mp4", PostFileRole::video, "v.mp4");
  // The bracket of the IPv6 host is never closed, which makes the address unparsable before any
  // request.
  bad_url.url = "http://[::1";
  const std::vector<Row> rows{
      {"index_past_4_mib", {stream("/dash/video_free.mp4", PostFileRole::video, "v.mp4")}, 2,
       "the index goes on past the bytes read (needs "},
      {"length_0", {stream("/dash/video.mp4", PostFileRole::video, "v.mp4")}, 0, std::string(kPartNotInIndex)},
      {"only_subtitles", {stream("/en.vtt", PostFileRole::subtitle, "v.en.vtt")}, 2, std::string(kNoStreamToCut)},
      {"unparsable_address", {bad_url}, 2, "stream URL: "},
      {"missing_stream", {stream("/gone.mp4", PostFileRole::video, "v.mp4")}, 2, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto pieces = fetch(row.streams, 2, row.length);
    ASSERT_FALSE(pieces.has_value());
    EXPECT_TRUE(pieces.error().starts_with(row.expected_start)) << pieces.error();
    // Every text starts with the empty prefix of "missing_stream", so for that row this is the
    // check that a message is given.
    EXPECT_FALSE(pieces.error().empty());
  }
  // The padded file was read no farther than 4 MiB.
  for (const auto& read : server().requests_for("/dash/video_free.mp4")) {
    ASSERT_TRUE(read.range.has_value());
    // The last offset is inclusive, so the highest one allowed is one below the limit.
    EXPECT_LT(read.range->last.value_or(0), kSectionIndexLimit);
  }
}

}  // namespace
}  // namespace nuvex::core::manager::jobs
