/*
 * Starts a Core with a chosen container and codec setting, hands it a probe as JSON and checks
 * what refresh_probe_choices gives back. The sample video carries H.264, VP9 and Opus streams and
 * one outdated choice, so a rebuilt first row can be told from the old one by its label. The
 * parameterized cases show how the two settings pick that row. The single tests cover input that
 * must come back unchanged, a protected video, and the form in which a refreshed probe is written.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-video/records/probe.hpp"
#include "support/core_fixture.hpp"

namespace nuvex::core::manager::core {
namespace {

using video::records::Choice;
using video::records::Format;
using video::records::FormatKind;
using video::records::Probe;
using video::records::VideoInfo;

// A text that does not parse fails the test by name and yields a default Value, so the caller can
// go on without a check of its own.
json::Value parsed_probe_text(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::Value();
}

// A Core with real settings and video tools, its video settings changed to the given ones.
std::shared_ptr<Core> refresh_core(const testing::CoreHome& home, std::string_view container, std::string_view codec) {
  // Fatal googletest assertions need a void function, so a failed start is thrown instead;
  // googletest reports it as a failure of the running test.
  auto started = start_core(home.options());
  if (!started) throw std::runtime_error(started.error());
  // The strings go in exactly as given, spaces and capitals included, so any trimming or case
  // folding the cases show is done by the Core.
  const json::Value patch(json::Object{{"video", json::Value(json::Object{{"container", json::Value(std::string(container))},
                                                                          {"preferredCodec", json::Value(std::string(codec))}})}});
  EXPECT_TRUE((*started)->update_settings(patch).has_value());
  return *started;
}

// Two streams made here differ only in id, URL and codec. Height and rate cannot decide between
// them, which leaves the order of the rows to the settings.
Format picture_stream(std::string id, std::string vcodec) {
  Format f;
  f.format_id = std::move(id);
  f.ext = "mp4";
  f.kind = FormatKind::video;
  f.vcodec = std::move(vcodec);
  f.height = 1080;
  f.fps = 30;
  f.protocol = "https";
  f.url = "https://media.test/" + f.format_id;
  f.usable = true;
  return f;
}

// A video of an H.264 and a VP9 stream of one size and rate, Opus audio, and a stale choice.
VideoInfo two_codec_video() {
  VideoInfo v;
  v.id = "v1";
  v.title = "Two codecs";
  v.formats = {picture_stream("h264", "avc1.640028"), picture_stream("vp9", "vp09.00.40.08")};
  // Starts as a copy of a picture stream, so the codec, height and rate have to be cleared for it
  // to describe audio alone.
  Format opus = picture_stream("opus", "none");
  opus.kind = FormatKind::audio;
  opus.vcodec.reset();
  opus.acodec = "opus";
  opus.height.reset();
  opus.fps.reset();
  v.formats.push_back(opus);
  // Only the id is set: a label seen later must come from a rebuild.
  Choice stale;
  stale.id = "stale";
  v.choices = {stale};
  return v;
}

// Written through Probe and not as a bare VideoInfo, because the "kind" tag that the tests read
// and alter belongs to the probe form.
json::Value probe_value(const VideoInfo& v) {
  auto value = json::write_value(Probe{v});
  EXPECT_TRUE(value);
  return value ? *value : json::Value();
}

// Problems come back as text instead of a failure, so the EXPECT_EQ at the caller prints which
// step went wrong beside the expected row. A good row reads like "1080p · VP9 | MKV": label, then
// sub-label.
std::string first_row(const json::Value& refreshed) {
  auto probe = json::read_value<Probe>(refreshed);
  if (!probe) return "does not read: " + probe.error().message();
  const auto* video = std::get_if<VideoInfo>(&*probe);
  if (video == nullptr || video->choices.empty()) return "no rows";
  return video->choices[0].label + " | " + video->choices[0].sub_label;
}

struct RefreshCase {
  const char* name;
  const char* container;
  const char* codec;
  const char* first_row;
  // googletest finds this by argument lookup and prints the case's name in its messages.
  friend void PrintTo(const RefreshCase& c, std::ostream* os) { *os << c.name; }
};

class RefreshedChoices : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(RefreshedChoices, FollowTheContainerSettingAndTheToolsCodec) {
  const RefreshCase& c = GetParam();
  const testing::CoreHome home = testing::CoreHome::make();
  auto core = refresh_core(home, c.container, c.codec);
  EXPECT_EQ(first_row(core->refresh_probe_choices(probe_value(two_codec_video()))), c.first_row);
}

// With no preferred codec the container decides: mp4 puts H.264 first, mkv puts VP9 first. The
// container must match exactly, so "MKV" and " mkv" both end as MP4, while the codec is trimmed
// and compared without case, so " VP9 " still selects VP9. "hevc" gives the same row as an empty
// preference.
INSTANTIATE_TEST_SUITE_P(Settings, RefreshedChoices,
                         ::testing::Values(RefreshCase{"mp4", "mp4", "", "1080p · H.264 | MP4"},
                                           RefreshCase{"mkv", "mkv", "", "1080p · VP9 | MKV"},
                                           RefreshCase{"mkv_in_capitals_is_mp4", "MKV", "", "1080p · H.264 | MP4"},
                                           RefreshCase{"mkv_after_a_space_is_mp4", " mkv", "", "1080p · H.264 | MP4"},
                                           RefreshCase{"webm_with_vp9_in_capitals_and_spaces", "webm", " VP9 ", "1080p · VP9 | WebM"},
                                           RefreshCase{"mp4_with_vp9_preferred", "mp4", " VP9 ", "1080p · VP9 | MP4"},
                                           RefreshCase{"an_unknown_codec_is_no_preference", "mp4", "hevc", "1080p · H.264 | MP4"}),
                         [](const ::testing::TestParamInfo<RefreshCase>& info) { return info.param.name; });

TEST(RefreshProbeChoices, WhatIsNoVideoProbeComesBackAsItWas) {
  const testing::CoreHome home = testing::CoreHome::make();
  auto core = refresh_core(home, "mkv", "vp9");
  json::Value no_choices = probe_value(two_codec_video());
  // Without this key the object no longer counts as a video probe, although everything else in it
  // is intact.
  no_choices.as_object()->erase("choices");
  // The tag is compared with its case: "Video" is not "video". The outdated choice is still
  // inside, so a refresh by mistake would change the text.
  json::Value capital = probe_value(two_codec_video());
  (*capital.as_object())["kind"] = json::Value("Video");
  // The playlist carries the unknown keys "bogus" and "extra". Reading and rewriting it would drop
  // them, so equal text shows it was passed through untouched.
  for (const json::Value& input :
       {parsed_probe_text(R"({"kind":"playlist","entries":[{"url":"u","bogus":1}],"extra":true})"),
        parsed_probe_text(R"({"kind":"playlist","entries":"not a list"})"), capital, no_choices,
        parsed_probe_text(R"({"id":"no kind"})"), json::Value(), json::Value(std::uint64_t{7}), json::Value("video")}) {
    EXPECT_EQ(json::to_text(core->refresh_probe_choices(input)), json::to_text(input));
  }
}

TEST(RefreshProbeChoices, AProtectedVideoLosesItsChoices) {
  const testing::CoreHome home = testing::CoreHome::make();
  auto core = refresh_core(home, "mp4", "");
  VideoInfo v = two_codec_video();
  v.has_drm = true;
  const json::Value refreshed = core->refresh_probe_choices(probe_value(v));
  // The key has to stay, holding an empty list; the check also guards the dereference below.
  ASSERT_NE(refreshed.find("choices"), nullptr);
  EXPECT_EQ(json::to_text(*refreshed.find("choices")), "[]");
}

TEST(RefreshProbeChoices, ComesBackInTheWritersFormWithoutUnknownKeys) {
  const testing::CoreHome home = testing::CoreHome::make();
  auto core = refresh_core(home, "mkv", "");
  // The array form: the tag, then the fields up to hasDrm; the later ones may be left off.
  const json::Value object_form = probe_value(two_codec_video());
  // Position carries the meaning in this form, so the keys below must stay in this order. Each
  // value is taken from the object form, which has to contain every one of them.
  json::Array fields{json::Value("video")};
  for (const char* key : {"id", "title", "uploader", "channel", "duration", "uploadDate", "description", "thumbnail", "webpageUrl",
                          "extractor", "isLive", "liveStatus", "chapters", "subtitles", "formats", "choices", "hasDrm"}) {
    fields.push_back(*object_form.find(key));
  }
  const json::Value array_form(std::move(fields));
  ASSERT_TRUE(json::read_value<Probe>(array_form)) << "the array form reads";
  const json::Value refreshed = core->refresh_probe_choices(array_form);
  ASSERT_NE(refreshed.as_object(), nullptr) << json::to_text(refreshed);
  EXPECT_EQ(json::to_text(*refreshed.find("kind")), R"("video")");
  EXPECT_EQ(first_row(refreshed), "1080p · VP9 | MKV");
  // This key was not among the array's fields, so its presence shows the result was written anew
  // from the probe that was read.
  EXPECT_NE(refreshed.find("lastPlaylistIndex"), nullptr) << "every field is written";

  json::Value extra = probe_value(two_codec_video());
  (*extra.as_object())["pageNote"] = json::Value("kept by nobody");
  const json::Value cleaned = core->refresh_probe_choices(extra);
  EXPECT_EQ(cleaned.find("pageNote"), nullptr);
  EXPECT_EQ(first_row(cleaned), "1080p · VP9 | MKV");
}

}  // namespace
}  // namespace nuvex::core::manager::core
