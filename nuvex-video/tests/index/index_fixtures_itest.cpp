#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "nuvex-video/index/media_index.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/video_fixtures/video_fixtures.hpp"

namespace nuvex::video::index {
namespace {

// The streams ffmpeg wrote: each index starts at its first piece, the pieces touch, cover the
// media up to the end of the file and about the 6 s of the clip.
TEST(MediaIndexFixtures, RealStreamsReadTheirWholeIndex) {
  const auto root = nuvex::testing::video_fixtures::video_fixtures();
  ASSERT_TRUE(root.has_value()) << root.error();
  for (const char* name : {"dash/video.mp4", "dash/audio.m4a", "webm/video.webm", "webm/audio.webm"}) {
    SCOPED_TRACE(name);
    const std::string bytes = nuvex::testing::fixtures::read_text_file(*root / name).value();
    const MediaIndexRead whole = read_media_index(bytes, bytes.size());
    const auto* index = std::get_if<MediaIndex>(&whole);
    ASSERT_NE(index, nullptr);
    ASSERT_FALSE(index->entries.empty());
    EXPECT_FALSE(index->init.empty());
    // Only the MP4 muxer's random-access box (`mfra`) may follow the last piece.
    const std::uint64_t end = index->entries.back().end_offset;
    ASSERT_LE(end, bytes.size());
    if (end < bytes.size()) {
      EXPECT_EQ(bytes.substr(end + 4, 4), "mfra");
    }
    EXPECT_NEAR(index->entries.front().start_time, 0.0, 0.1);
    EXPECT_NEAR(index->entries.back().end_time, 6.0, 0.1);
    for (std::size_t i = 0; i + 1 < index->entries.size(); ++i) {
      EXPECT_EQ(index->entries[i].end_offset, index->entries[i + 1].start_offset);
      EXPECT_EQ(index->entries[i].end_time, index->entries[i + 1].start_time);
    }
    // Every shorter prefix asks for more than it has or gives the same index. Each prefix sits in
    // an allocation of its own length, so that a read past its end is caught under ASan.
    for (std::size_t length = 0; length <= index->entries.front().start_offset; ++length) {
      const auto prefix = std::make_unique_for_overwrite<char[]>(length);
      std::memcpy(prefix.get(), bytes.data(), length);
      const MediaIndexRead read = read_media_index(std::string_view(prefix.get(), length), bytes.size());
      if (const auto* more = std::get_if<NeedMore>(&read)) {
        ASSERT_GT(more->bytes, length) << "at " << length;
      } else {
        ASSERT_EQ(read, whole) << "at " << length;
      }
    }
  }
}

TEST(MediaIndexFixtures, IndexesOutOfReachSayWhy) {
  const auto root = nuvex::testing::video_fixtures::video_fixtures();
  ASSERT_TRUE(root.has_value()) << root.error();
  const std::string cues_end = nuvex::testing::fixtures::read_text_file(*root / "webm/video_cues_end.webm").value();
  EXPECT_EQ(read_media_index(cues_end, cues_end.size()), MediaIndexRead(NoIndex{std::string(kCuesNotAtStart)}));
  // The padded file asks for bytes past its 5 MiB `free` box.
  const std::string padded = nuvex::testing::fixtures::read_text_file(*root / "dash/video_free.mp4").value();
  const MediaIndexRead first = read_media_index(std::string_view(padded).substr(0, 65536));
  const auto* more = std::get_if<NeedMore>(&first);
  ASSERT_NE(more, nullptr);
  EXPECT_GT(more->bytes, 5U * 1024 * 1024);
  EXPECT_TRUE(std::holds_alternative<MediaIndex>(read_media_index(padded)));
}

}  // namespace
}  // namespace nuvex::video::index
