/*
 * Checks that a stored resume record is read strictly, field by field, and written back without
 * loss. Small helpers build the inputs: one minimal object is changed by a single key at a time,
 * and a positional array is cut to any wanted length. Reading judges each field on its own, its
 * type, range and form, and does not compare fields with each other. Writing can fail, because
 * paths must be valid UTF-8, so to_value() on the whole record gives a result that has to be
 * checked before use.
 */
#include "nuvex-engine/records/resume_state.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "nuvex-engine/tests/records/support/tree_read.hpp"

namespace nuvex::engine::records {
namespace {

using test::refusal;
using test::tree;

// Holds seven of the twelve keys; the other five may be absent and then read as none. The text
// must begin with its brace, since one test skips that character to put another key in front.
constexpr const char* kMinimalResume =
    R"({"version":1,"kind":"http","url":"http://a/f","part_path":"/d/f.vandupart","final_path":"/d/f",)"
    R"("resumable":true,"segments":[]})";

// A minimal record with `key` set to `value` (added or replacing).
std::string resume_with(const std::string& key, const std::string& value) {
  // `value` is itself parsed as JSON, so a string has to bring its own quotes: R"("HTTP")", not
  // "HTTP".
  json::Value v = tree(kMinimalResume);
  (*v.as_object())[key] = tree(value);
  return json::to_text(v);
}

std::string resume_without(const std::string& key) {
  // Built from the minimal record so that the erased key is the only possible reason for a
  // refusal.
  json::Value v = tree(kMinimalResume);
  v.as_object()->erase(key);
  return json::to_text(v);
}

// An array of the first `n` field values of a record that has every field set.
std::string array_of(std::size_t n) {
  // The order is the order of the fields: version, kind, url, final_url, part_path, final_path,
  // total_size, etag, last_modified, resumable, segments, media. The thirteenth value belongs to
  // no field and serves to make the array too long; `n` must not go past 13.
  const char* values[] = {"1",    R"("media")", R"("http://a/")", R"("http://b/")", R"("/p")", R"("/f")", "10",
                          R"("e")", R"("l")",   "true",          R"([[0,1,10]])", "null",   "0"};
  std::string text = "[";
  // The conversion to std::string is needed because two character pointers cannot be added.
  for (std::size_t i = 0; i < n; ++i) text += (i ? "," : "") + std::string(values[i]);
  return text + "]";
}

// Sets each field to something that a careless round trip would change: the largest u64 as total
// size and segment end, the largest u32 as a segment count, and an etag with quotes of its own
// that need escaping. Segments are given as start, pos, end.
ResumeState full_state() {
  ResumeState s;
  s.version = 1;
  s.kind = ResumeKind::Media;
  s.url = "https://example.com/live/index.m3u8";
  s.final_url = "https://cdn.example.com/live/index.m3u8";
  s.part_path = "/d/video.vandupart";
  s.final_path = "/d/video.mp4";
  s.total_size = 18446744073709551615ull;
  s.etag = "\"v1\"";
  s.last_modified = "Wed, 21 Oct 2015 07:28:00 GMT";
  s.resumable = true;
  s.segments = {{0, 50, 60}, {60, 100, 18446744073709551615ull}};
  s.media = MediaResumeState{"hls", {"video", "audio"}, {10, 4294967295u}, {0, 1, 11}, "/d/.video.work"};
  return s;
}

TEST(ResumeStateRead, OptionalFieldsMissingFromAnObjectAreNone) {
  // The prefix brings a new opening brace, and + 1 skips the old one, so the result is one object
  // with an unknown nested key in front.
  auto r = ResumeState::deserialize(tree(R"({"note":[1,{"x":2}],)" + std::string(kMinimalResume + 1)));
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(r->version, 1u);
  EXPECT_EQ(r->kind, ResumeKind::Http);
  EXPECT_EQ(r->url, "http://a/f");
  // Tests whether the fields hold anything; a total size of 0 would count as present.
  EXPECT_FALSE(r->final_url || r->total_size || r->etag || r->last_modified || r->media);
  EXPECT_TRUE(r->resumable);
  EXPECT_TRUE(r->segments.empty());
}

TEST(ResumeStateRead, ArrayFormMayLeaveOffOnlyTheMedia) {
  // Eleven values end with the segments, so media is the one field left out. The object form is
  // looser and lets five fields be absent.
  auto eleven = ResumeState::deserialize(tree(array_of(11)));
  ASSERT_TRUE(eleven) << eleven.error().message();
  EXPECT_FALSE(eleven->media);
  EXPECT_EQ(eleven->final_url, "http://b/");
  EXPECT_EQ(eleven->segments, (std::vector<SegmentState>{{0, 1, 10}}));
  EXPECT_TRUE(ResumeState::deserialize(tree(array_of(12))));
  // At ten values the segments are missing too, and the message asks for 12 elements although 11
  // are enough.
  for (std::size_t n : {0, 3, 10}) {
    EXPECT_EQ(refusal<ResumeState>(array_of(n)),
              "invalid length " + std::to_string(n) + ", expected struct ResumeState with 12 elements");
  }
  EXPECT_EQ(refusal<ResumeState>(array_of(13)), "invalid length 13, expected fewer elements in array");
}

class ResumeStateRefused : public ::testing::TestWithParam<test::Refused> {};

TEST_P(ResumeStateRefused, WithTheExactMessage) { EXPECT_EQ(refusal<ResumeState>(GetParam().text), GetParam().message); }

// An empty object is refused for `version`, the first field. The kind may be a string or a map
// with one key, whose content must then be null: {"ftp":0} finds the variant and fails on the 0. A
// null is refused for the url, though optional fields take it. Errors from inside segments or
// media come through with their own wording and no hint of the outer field, as with "missing field
// `work_dir`".
INSTANTIATE_TEST_SUITE_P(
    Values, ResumeStateRefused,
    ::testing::Values(
        test::Refused{"no_segments", resume_without("segments"), "missing field `segments`"},
        test::Refused{"no_version", resume_without("version"), "missing field `version`"},
        test::Refused{"nothing", "{}", "missing field `version`"},
        test::Refused{"not_a_record", "7", "invalid type: integer `7`, expected struct ResumeState"},
        test::Refused{"kind_capitals", resume_with("kind", R"("HTTP")"), "unknown variant `HTTP`, expected one of `http`, `ftp`, `media`"},
        test::Refused{"kind_empty_map", resume_with("kind", "{}"), "invalid value: map, expected map with a single key"},
        test::Refused{"kind_not_unit", resume_with("kind", R"({"ftp":0})"), "invalid type: integer `0`, expected unit"},
        test::Refused{"kind_number", resume_with("kind", "1"), "invalid type: integer `1`, expected string or map"},
        test::Refused{"version_negative", resume_with("version", "-1"), "invalid value: integer `-1`, expected u32"},
        test::Refused{"version_too_big", resume_with("version", "4294967296"), "invalid value: integer `4294967296`, expected u32"},
        test::Refused{"url_relative", resume_with("url", R"("/a")"), "relative URL without a base: \"/a\""},
        test::Refused{"url_null", resume_with("url", "null"), "invalid type: null, expected a string representing an URL"},
        test::Refused{"final_url_bad", resume_with("final_url", R"("http://")"), "empty host: \"http://\""},
        test::Refused{"part_path_number", resume_with("part_path", "1"), "invalid type: integer `1`, expected path string"},
        test::Refused{"total_size_fraction", resume_with("total_size", "1.5"), "invalid type: floating point `1.5`, expected u64"},
        test::Refused{"total_size_negative", resume_with("total_size", "-1"), "invalid value: integer `-1`, expected u64"},
        test::Refused{"etag_number", resume_with("etag", "1"), "invalid type: integer `1`, expected a string"},
        test::Refused{"resumable_null", resume_with("resumable", "null"), "invalid type: null, expected a boolean"},
        test::Refused{"segments_object", resume_with("segments", "{}"), "invalid type: map, expected a sequence"},
        test::Refused{"segment_without_end", resume_with("segments", R"([{"start":0,"pos":0}])"), "missing field `end`"},
        test::Refused{"segment_short_array", resume_with("segments", "[[0,0]]"), "invalid length 2, expected struct SegmentState with 3 elements"},
        test::Refused{"segment_long_array", resume_with("segments", "[[0,0,1,2]]"), "invalid length 4, expected fewer elements in array"},
        test::Refused{"segment_float", resume_with("segments", "[[0,0.5,1]]"), "invalid type: floating point `0.5`, expected u64"},
        test::Refused{"segment_string", resume_with("segments", R"(["x"])"), "invalid type: string \"x\", expected struct SegmentState"},
        test::Refused{"media_string", resume_with("media", R"("hls")"), "invalid type: string \"hls\", expected struct MediaResumeState"},
        test::Refused{"media_without_work_dir",
                resume_with("media", R"({"kind":"hls","tracks":[],"segment_counts":[],"completed":[]})"), "missing field `work_dir`"},
        test::Refused{"media_short_array", resume_with("media", R"(["hls",[],[],[]])"),
                "invalid length 4, expected struct MediaResumeState with 5 elements"},
        test::Refused{"media_long_array", resume_with("media", R"(["hls",[],[],[],"/w",1])"), "invalid length 6, expected fewer elements in array"},
        test::Refused{"media_count_too_big", resume_with("media", R"(["hls",["v"],[4294967296],[],"/w"])"),
                "invalid value: integer `4294967296`, expected u32"},
        test::Refused{"media_tracks_null", resume_with("media", R"(["hls",null,[],[],"/w"])"), "invalid type: null, expected a sequence"},
        test::Refused{"media_work_dir_number", resume_with("media", R"(["hls",[],[],[],7])"), "invalid type: integer `7`, expected path string"},
        test::Refused{"media_kind_number", resume_with("media", R"([1,[],[],[],"/w"])"), "invalid type: integer `1`, expected a string"}),
    [](const ::testing::TestParamInfo<test::Refused>& info) { return std::string(info.param.name); });

TEST(ResumeStateRead, AcceptedValues) {
  // The map form of the kind: one key naming the variant, with null as its content.
  auto media = ResumeState::deserialize(tree(resume_with("kind", R"({"media":null})")));
  ASSERT_TRUE(media) << media.error().message();
  EXPECT_EQ(media->kind, ResumeKind::Media);
  EXPECT_FALSE(media->media);  // read; the resume check refuses it later

  // Any u32 is read as the version; reading does not compare it with a known one.
  auto newer = ResumeState::deserialize(tree(resume_with("version", "7")));
  ASSERT_TRUE(newer);
  EXPECT_EQ(newer->version, 7u);

  // A null total size reads the same as a missing one.
  auto sized = ResumeState::deserialize(tree(resume_with("total_size", "null")));
  ASSERT_TRUE(sized);
  EXPECT_FALSE(sized->total_size);

  // Segments are kept in the order found, unchecked.
  auto segments = ResumeState::deserialize(tree(resume_with("segments", R"([[60,100,100],{"end":60,"pos":70,"start":0,"x":1}])")));
  ASSERT_TRUE(segments) << segments.error().message();
  // The second segment has pos 70 beyond its end 60, and it starts before the first one; neither
  // is corrected or sorted. Array and object forms may also be mixed in one list.
  EXPECT_EQ(segments->segments, (std::vector<SegmentState>{{60, 100, 100}, {0, 70, 60}}));

  // 2^64 - 1 must stay an integer on the way in and out, since a double cannot hold it exactly.
  auto largest = ResumeState::deserialize(tree(resume_with("segments", R"([[0,0,18446744073709551615]])")));
  ASSERT_TRUE(largest);
  EXPECT_EQ(largest->segments[0].end, 18446744073709551615ull);
  EXPECT_NE(json::to_text(*largest->to_value()).find(R"("end":18446744073709551615)"), std::string::npos);
}

TEST(ResumeStateWrite, AllTwelveKeysInByteOrderAndBackToAnEqualRecord) {
  const ResumeState s = full_state();
  auto v = s.to_value();
  ASSERT_TRUE(v) << v.error().message();
  // The nested objects are in byte order as well: a segment prints end, pos, start.
  EXPECT_EQ(json::to_text(*v),
            R"({"etag":"\"v1\"","final_path":"/d/video.mp4","final_url":"https://cdn.example.com/live/index.m3u8",)"
            R"("kind":"media","last_modified":"Wed, 21 Oct 2015 07:28:00 GMT",)"
            R"("media":{"completed":[0,1,11],"kind":"hls","segment_counts":[10,4294967295],"tracks":["video","audio"],)"
            R"("work_dir":"/d/.video.work"},"part_path":"/d/video.vandupart","resumable":true,)"
            R"("segments":[{"end":60,"pos":50,"start":0},{"end":18446744073709551615,"pos":100,"start":60}],)"
            R"("total_size":18446744073709551615,"url":"https://example.com/live/index.m3u8","version":1})");
  auto back = ResumeState::deserialize(*v);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, s);

  // A default record already has version 1 and kind http. Its empty optional fields are written as
  // null rather than left out, so the twelve keys are there in this case too.
  ResumeState bare;
  bare.url = "http://a/";
  EXPECT_EQ(json::to_text(*bare.to_value()),
            R"({"etag":null,"final_path":"","final_url":null,"kind":"http","last_modified":null,"media":null,)"
            R"("part_path":"","resumable":false,"segments":[],"total_size":null,"url":"http://a/","version":1})");
}

TEST(ResumeStateWrite, UrlsComeBackInTheirSerialisation) {
  auto r = ResumeState::deserialize(tree(resume_with("url", R"("HTTP://A.EXAMPLE")")));
  ASSERT_TRUE(r);
  // Reading stores the URL in its normal form: scheme and host in lower case, and "/" for the
  // empty path. What is written can thus differ from the text that was read.
  EXPECT_EQ(r->url, "http://a.example/");
  EXPECT_EQ(*r->to_value()->find("url"), json::Value("http://a.example/"));
}

TEST(ResumeStateWrite, APathThatIsNotUtf8FailsTheWholeWrite) {
  ResumeState part = full_state();
  part.part_path = std::string("/d/\xed\xa0\x80.vandupart");  // an unpaired surrogate, encoded
  EXPECT_EQ(part.to_value().error().message(), "path contains invalid UTF-8 characters");
  // Here the bad path sits one level down, and its error must fail the outer record as well, with
  // the same wording as when the media part is written alone.
  ResumeState work = full_state();
  work.media->work_dir = std::string("/d/\xff");
  EXPECT_EQ(work.to_value().error().message(), "path contains invalid UTF-8 characters");
  EXPECT_EQ(work.media->to_value().error().message(), "path contains invalid UTF-8 characters");
}

TEST(SegmentStateJson, ObjectAndArrayForms) {
  const SegmentState s{1, 2, 3};
  // A segment holds numbers only, so its to_value() gives the value directly, with no result to
  // check.
  EXPECT_EQ(json::to_text(s.to_value()), R"({"end":3,"pos":2,"start":1})");
  EXPECT_EQ(SegmentState::deserialize(tree("[1,2,3]")), s);
  EXPECT_EQ(SegmentState::deserialize(tree("null")).error().message(), "invalid type: null, expected struct SegmentState");
  // Empty lists and an empty work_dir are accepted; only their types are checked on reading.
  EXPECT_EQ(MediaResumeState::deserialize(tree(R"(["dash",[],[],[],""])")), (MediaResumeState{"dash", {}, {}, {}, ""}));
}

}  // namespace
}  // namespace nuvex::engine::records
