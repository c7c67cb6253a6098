/*
 * Turns stored ffprobe reports into MediaFile records and checks the rules on the way: rotation,
 * frame rate, bit rates, kind, cover and the targets on offer. The table test writes each record
 * back to JSON and compares chosen keys, so it covers the reading and the written key names
 * together. The later tests take the helpers one at a time, with number parsing, saturation and
 * stream selection, and finish with the record's own JSON form and its defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-video/media/probe/ffprobe_model.hpp"
#include "nuvex-video/media/probe/ffprobe_values.hpp"
#include "nuvex-video/media/probe/stream_readers.hpp"

// ffprobe's report read into records: each fixture in ffprobe_json/ is named for its case, and the
// row lists the keys of the written record that case decides.
namespace nuvex::video::media {
namespace {

// A file that cannot be opened leaves the text empty. The check is non-fatal because ASSERT needs
// a void function, so a failed parse is reported by fixture name and the test goes on with a
// default value.
json::Value ffprobe_fixture(const std::string& name) {
  std::ifstream in(std::string(VANDU_SOURCE_DIR) + "/nuvex-video/tests/media/ffprobe_json/" + name + ".json");
  std::stringstream text;
  text << in.rdbuf();
  auto value = json::parse(text.str());
  EXPECT_TRUE(value.has_value()) << name;
  return value ? std::move(*value) : json::Value();
}

struct ModelCase {
  const char* fixture;
  const char* path;
  // Given by the row rather than taken from a real file; the bit rate falls back on it when the
  // report has none.
  std::uint64_t size;
  // The EXIF orientation, with {} for none. On the 4000x3000 JPEG, 6 swaps the sides and 3 leaves
  // them.
  std::optional<std::uint16_t> orientation;
  const char* expected;  // the keys to compare, as a JSON object
};

void PrintTo(const ModelCase& c, std::ostream* out) { *out << c.fixture << " as " << c.path; }

class FfprobeModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(FfprobeModel, FillsTheRecordByTheRules) {
  const ModelCase& c = GetParam();
  const MediaFile file = parse_ffprobe_json(c.path, c.size, ffprobe_fixture(c.fixture), c.orientation);
  auto written = json::write_value(file);
  ASSERT_TRUE(written.has_value());
  auto expected = json::parse(c.expected);
  ASSERT_TRUE(expected.has_value()) << c.expected;
  // Only the keys named in the row are compared, so a row stays valid when an unrelated key of the
  // record changes.
  for (const auto& [key, value] : *expected->as_object()) {
    const json::Value* got = written->find(key);
    ASSERT_NE(got, nullptr) << key;
    // Both sides go through the same writer, so the comparison covers the number's form too: 25.0
    // and 25 would be different texts.
    EXPECT_EQ(json::to_text(*got), json::to_text(value)) << key;
  }
}

// Rows sharing a fixture show what the path or orientation decides: no_streams is "unreadable" as
// .mp4 but "heic" as .HEIF. A GIF with 12 frames is a video even at 0.1 s, while one with a single
// frame is an image. Targets leave out what the file already is: H.264 in .mp4 is not offered mp4,
// but HEVC in .mp4 and H.264 in .mkv are. The container rate less audio is 5000 - 128 = 4872.
// Widths saturate: -5 becomes 0, and 1e12 becomes 4294967295.
const ModelCase kModelCases[] = {
    {"rotation_side_data_minus_90", "/v/a.mp4", 1000, {}, R"({"kind":"video","width":1080,"height":1920})"},
    {"rotation_side_data_270", "/v/a.mp4", 1000, {}, R"({"width":1080,"height":1920})"},
    {"rotation_side_data_text_90", "/v/a.mp4", 1000, {}, R"({"width":1080,"height":1920})"},
    {"rotation_side_data_180", "/v/a.mp4", 1000, {}, R"({"width":1920,"height":1080})"},
    {"rotation_side_data_45_6", "/v/a.mp4", 1000, {}, R"({"width":1920,"height":1080})"},
    {"rotation_side_data_beats_tags", "/v/a.mp4", 1000, {}, R"({"width":1080,"height":1920})"},
    {"rotation_tags_only_90", "/v/a.mp4", 1000, {}, R"({"width":1080,"height":1920})"},
    // A quarter turn swaps once, whatever the EXIF orientation says.
    {"rotation_side_data_minus_90", "/v/a.mp4", 1000, 6, R"({"width":1080,"height":1920})"},
    {"jpeg_4000x3000", "/p/photo.jpg", 5000, 6,
     R"({"kind":"image","width":3000,"height":4000,"duration":null,"fps":null,"videoCodec":null,"targets":["png","webp"]})"},
    {"jpeg_4000x3000", "/p/photo.jpg", 5000, 3, R"({"kind":"image","width":4000,"height":3000})"},
    {"jpeg_4000x3000", "/p/photo.jpg", 5000, {}, R"({"width":4000,"height":3000,"pixFmt":"yuvj420p","hasAlpha":false})"},
    {"rate_avg_zero_r_25", "/v/a.mp4", 1000, {}, R"({"fps":25.0})"},
    {"rate_avg_90000_r_25", "/v/a.mp4", 1000, {}, R"({"fps":null})"},
    {"rate_without_slash", "/v/a.mp4", 1000, {}, R"({"fps":null})"},
    {"gif_12_frames", "/g/a.gif", 1000, {}, R"({"kind":"video","duration":0.1,"fps":25.0,"targets":["mp4","webm"]})"},
    {"gif_one_frame_0_1s", "/g/a.gif", 1000, {}, R"({"kind":"image","width":160,"height":120,"hasAlpha":true,"targets":["jpg","png","webp"]})"},
    {"gif_0_5s_without_frame_count", "/g/a.gif", 1000, {}, R"({"kind":"video","duration":0.5})"},
    {"mp3_cover_flagged_png", "/m/song.mp3", 4000000, {},
     R"({"kind":"audio","hasCover":true,"width":null,"height":null,"duration":180.0,"audioCodec":"mp3","audioKbps":192,)"
     R"("videoKbps":null,"hasAudio":true,"targets":["m4a","wav","flac","ogg"]})"},
    {"mp3_cover_mjpeg_unflagged", "/m/song.mp3", 4000000, {}, R"({"kind":"audio","hasCover":true,"width":null,"pixFmt":"yuvj420p"})"},
    {"silent_video_attached_pic", "/v/a.mp4", 1000, {}, R"({"kind":"video","hasCover":false,"hasAudio":false,"width":1920})"},
    {"heif_tile_grid", "/p/IMG_1.heic", 3000000, {},
     R"({"kind":"image","tiled":true,"width":4032,"height":3024,"problem":null,"targets":["jpg","png","webp"]})"},
    {"format_duration_zero", "/v/a.mp4", 1000, {}, R"({"kind":"video","duration":null,"videoKbps":2000})"},
    {"duration_infinite_then_stream", "/v/a.ts", 1000, {}, R"({"duration":7.5})"},
    {"bitrate_from_container_less_audio", "/v/a.mp4", 1000, {}, R"({"videoKbps":4872,"audioKbps":128})"},
    // 10,000,000 bytes over 8 s: 10,000 kbit/s.
    {"bitrate_from_size_over_duration", "/v/a.mkv", 10000000, {}, R"({"videoKbps":10000,"audioKbps":null})"},
    {"width_minus_5", "/v/a.mp4", 1000, {}, R"({"width":0,"height":1080})"},
    {"width_1e12", "/v/a.mp4", 1000, {}, R"({"width":4294967295})"},
    {"width_text_with_spaces", "/v/a.mp4", 1000, {}, R"({"width":1920})"},
    {"h264_with_sound", "/v/a.mp4", 1000, {}, R"({"videoCodec":"h264","targets":["webm","gif","mp3"]})"},
    {"hevc_with_sound", "/v/a.mp4", 1000, {}, R"({"videoCodec":"hevc","targets":["mp4","webm","gif","mp3"]})"},
    {"silent_h264", "/v/a.mkv", 1000, {}, R"({"targets":["mp4","webm","gif"]})"},
    {"png_picture", "/p/a.png", 1000, {}, R"({"kind":"image","hasAlpha":true,"fps":null,"targets":["jpg","webp"]})"},
    {"aac_audio", "/m/book.m4b", 1000, {}, R"({"kind":"audio","duration":60.0,"targets":["mp3","wav","flac","ogg"]})"},
    {"audio_bit_rate_zero", "/m/a.m4a", 1000, {}, R"({"audioKbps":0})"},
    {"no_streams", "/v/a.mp4", 1000, {}, R"({"kind":"other","problem":"unreadable","targets":[]})"},
    {"no_streams", "/p/a.HEIF", 1000, {}, R"({"kind":"other","ext":"heif","problem":"heic","targets":[]})"},
    {"keys_of_other_types", "/v/a.mp4", 1000, {},
     R"({"kind":"video","width":null,"videoCodec":null,"hasAudio":false,"problem":"unreadable","targets":[]})"},
    {"default_stream_is_main", "/v/a.mkv", 1000, {}, R"({"width":1280,"videoCodec":"vp9"})"},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, FfprobeModel, ::testing::ValuesIn(kModelCases), [](const auto& info) {
  // The index keeps the names unique, since several fixtures appear in more than one row.
  return std::string(info.param.fixture) + "_" + std::to_string(info.index);
});

TEST(FfprobeModel, NtscRateIsTheQuotient) {
  const MediaFile file = parse_ffprobe_json("/v/a.mp4", 1, ffprobe_fixture("rate_ntsc"), std::nullopt);
  ASSERT_TRUE(file.fps.has_value());
  // The quotient is not exactly 29.97, hence the tolerance. It is still narrow enough to refuse a
  // rate rounded to 30.
  EXPECT_NEAR(*file.fps, 29.97, 0.001);
}

TEST(PixFmtHasAlpha, ByPrefixAndPal8) {
  for (const char* with : {"yuva420p", "rgba", "pal8", "gbrap10le", "ya8", "bgra", "argb", "abgr"}) EXPECT_TRUE(pix_fmt_has_alpha(with)) << with;
  // "pal8" has to match as a whole, which "pal" and "pal8le" show. The other formats match by how
  // they begin, so gbrap10le above counts through its first letters.
  for (const char* without : {"yuv420p", "gray", "pal", "rgb24", "pal8le", ""}) EXPECT_FALSE(pix_fmt_has_alpha(without)) << without;
}

TEST(ParseRateFraction, BothPartsAboveZero) {
  EXPECT_EQ(parse_rate_fraction("25/1"), 25.0);
  EXPECT_EQ(parse_rate_fraction("0/0"), std::nullopt);
  // A bare number is refused and not read as 25/1, and so is a second slash below. Each refusal
  // gives an empty value, never zero.
  EXPECT_EQ(parse_rate_fraction("25"), std::nullopt);
  EXPECT_EQ(parse_rate_fraction(" 25/1"), std::nullopt) << "no trimming";
  EXPECT_EQ(parse_rate_fraction("-25/1"), std::nullopt);
  EXPECT_EQ(parse_rate_fraction("25/1/2"), std::nullopt);
}

TEST(NumberRules, SaturateAndParseWithoutTheLocale) {
  EXPECT_EQ(sat_u32(-5), 0u);
  EXPECT_EQ(sat_u32(1e12), 4294967295u);
  // NaN compares false with every bound, so a clamp by comparison alone would let it through to a
  // cast that C++ leaves undefined. It has to come out as 0.
  EXPECT_EQ(sat_u32(std::numeric_limits<double>::quiet_NaN()), 0u);
  // The fraction is cut off, not rounded, unlike in rounded_i64 below, where 45.6 becomes 46.
  EXPECT_EQ(sat_u32(1919.9), 1919u);
  EXPECT_EQ(sat_u64(1e30), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(sat_u64(-std::numeric_limits<double>::infinity()), 0u);
  EXPECT_EQ(rounded_i64(45.6), 46);
  // Halves round away from zero, so -0.5 becomes -1 and not 0.
  EXPECT_EQ(rounded_i64(-0.5), -1);
  EXPECT_EQ(rounded_i64(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(parse_float_text("1.5"), 1.5);
  EXPECT_EQ(parse_float_text("+2"), 2.0);
  EXPECT_EQ(parse_float_text("1,5"), std::nullopt);
  // The whole text must be a number; trailing characters make the value empty instead of being
  // ignored.
  EXPECT_EQ(parse_float_text("1.5x"), std::nullopt);
  EXPECT_EQ(parse_float_text("Infinity"), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(*parse_float_text("NaN")));
  // Too large for a double, the text still parses and gives infinity. Callers that need a usable
  // number have to test for finiteness, as finite_value does below.
  EXPECT_EQ(parse_float_text("1e999"), std::numeric_limits<double>::infinity());
  // "inf" parses but is not finite, so a key holding it counts as absent.
  const json::Value inf("inf");
  EXPECT_TRUE(numeric_value(&inf).has_value());
  EXPECT_FALSE(finite_value(&inf).has_value());
}

TEST(VideoStreams, SkipsCoversAndOtherKinds) {
  auto streams = json::parse(R"([{"codec_type":"audio"},{"codec_type":"video","disposition":{"attached_pic":1}},)"
                             R"({"codec_type":"video","disposition":{"attached_pic":0},"id":1},{"codec_type":"video","id":2},)"
                             R"({"codec_type":"video","disposition":{"attached_pic":1.0},"id":3},{"codec_type":"Video"},7])");
  ASSERT_TRUE(streams.has_value());
  const auto found = video_streams(*streams->as_array());
  // Three of the seven entries remain. The audio stream, the flagged cover, the capitalised
  // "Video" and the bare number 7 drop out, the last without an error although it is no object.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(*found[0]->find("id")->as_u64(), 1u);
  EXPECT_EQ(*found[1]->find("id")->as_u64(), 2u);
  EXPECT_EQ(*found[2]->find("id")->as_u64(), 3u) << "a fractional 1.0 is no flag";
}

TEST(MediaFileJson, TwentyOneKeysInOrderWithNullsAndReadBack) {
  // The name and extension come from the path: the name keeps its capitals, while the extension is
  // written as mp4.
  MediaFile file = MediaFile::basic("/v/clip.MP4", 42);
  file.kind = MediaKind::video;
  // JSON has no infinity, so this must be written as null.
  file.duration = std::numeric_limits<double>::infinity();
  file.fps = 25;
  file.targets = {Target::webm, Target::gif};
  file.problem = MediaProblem::no_space;
  auto text = json::write_text(file);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, R"({"path":"/v/clip.MP4","name":"clip.MP4","size":42,"kind":"video","ext":"mp4","width":null,)"
                   R"("height":null,"duration":null,"fps":25.0,"videoCodec":null,"audioCodec":null,"videoKbps":null,)"
                   R"("audioKbps":null,"hasAudio":false,"hasAlpha":false,"hasCover":false,"pixFmt":null,"tiled":false,)"
                   R"("folder":false,"targets":["webm","gif"],"problem":"noSpace"})");
  // Reading the written text back shows that both directions agree on the key names and on enum
  // spellings such as noSpace.
  auto back = json::read_text<MediaFile>(*text);
  ASSERT_TRUE(back.has_value()) << back.error().message();
  // The infinite duration went out as null and comes back empty, so the original is changed to
  // match before comparing.
  file.duration.reset();
  EXPECT_EQ(*back, file);
  // Missing keys are no error: the size becomes 0 and the problem stays empty.
  auto sparse = json::read_text<MediaFile>(R"({"path":"/a.png","kind":"image"})");
  ASSERT_TRUE(sparse.has_value()) << sparse.error().message();
  EXPECT_EQ(sparse->size, 0u);
  EXPECT_EQ(sparse->problem, std::nullopt);
  // An unknown kind fails the whole read and does not fall back to a default.
  EXPECT_FALSE(json::read_text<MediaFile>(R"({"kind":"picture"})").has_value());
}

}  // namespace
}  // namespace nuvex::video::media
