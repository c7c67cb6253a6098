/*
 * Checks the decisions made around a video job that need no tool and no network: which output
 * options apply, which container or format name is used, which of the fresh choices is taken, and
 * whether the disk has room for a merge. The tests call the functions directly with settings, JSON
 * texts and choices built by small helpers. Most of them set the competing sources to different
 * values, so the result tells which source won. The space checks use real files, mostly with a
 * query that returns a made-up amount of free space.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/manager/jobs/merge_space.hpp"
#include "nuvex-core/manager/jobs/video_choice_pick.hpp"
#include "nuvex-core/manager/jobs/video_options.hpp"
#include "testing/fixtures/small_tmpfs.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::manager::jobs {
namespace {

namespace fs = std::filesystem;
using video::records::AudioFormat;
using video::records::Choice;
using video::records::ChoiceKind;
using video::records::Container;

// Text that does not parse marks the test as failed but still returns an empty value, so the test
// goes on and its other checks are reported too.
json::Value video_json(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::Value();
}

store::DownloadItem video_item(std::string file_name, fs::path save_dir = "/downloads/video") {
  store::DownloadItem item;
  item.file_name = std::move(file_name);
  item.save_dir = std::move(save_dir);
  return item;
}

// ---- Output options ---------------------------------------------------------------------------

TEST(VideoOutputOptions, SettingsFillTheDefaultsAndTheItemsNameBecomesTheTemplate) {
  settings::Settings s;
  s.video.container = "mkv";
  s.video.audio_format = "opus";
  s.video.embed_subtitles = true;
  s.video.embed_thumbnail = false;
  // Split at the commas, with blanks trimmed and empty entries dropped, which leaves en, de and
  // fr.
  s.video.subtitle_langs = " en, de ,, fr ";
  s.video.sponsorblock = settings::SponsorBlock::remove;
  // Must lose against the item's name below, although it is a complete template.
  s.video.file_template = "%(uploader)s - %(title)s.%(ext)s";
  // An empty JSON value stands for an item with no stored request, so everything but the name and
  // the folder comes from the settings.
  const auto options = video_output_options(json::Value(), video_item("100% Pure [x1].mp4"), s);
  EXPECT_EQ(options.container, Container::mkv);
  EXPECT_EQ(options.audio_format, AudioFormat::opus);
  EXPECT_TRUE(options.embed_subtitles);
  EXPECT_FALSE(options.embed_thumbnail);
  EXPECT_EQ(options.sub_langs, (std::vector<std::string>{"en", "de", "fr"}));
  EXPECT_EQ(options.sponsorblock.mode, video::records::SponsorBlockMode::remove);
  // The percent sign is doubled because a single one starts a field in a yt-dlp template; without
  // that, "% P" would be read as part of one. The brackets need nothing, and ".mp4" gives way to
  // %(ext)s, since the tool decides the extension.
  EXPECT_EQ(options.file_template, "100%% Pure [x1].%(ext)s") << "the setting's template is not read";
  EXPECT_EQ(options.output_dir, fs::path("/downloads/video"));
  // Not set above, so this is the default.
  EXPECT_EQ(options.mp3_bitrate_kbps, 320u);
}

TEST(VideoOutputOptions, StoredOptionsWinMemberByMemberButNotTheFolderOrTheSection) {
  settings::Settings s;
  // The section inside the options and the one beside them differ on purpose, as do the two
  // folders. The unknown member checks that extra members do not spoil the rest.
  const json::Value request = video_json(R"({"options":{"container":"webm","fileTemplate":"%(id)s.%(ext)s",
      "outputDir":"/elsewhere","section":{"start":1,"end":2},"unknown":1},"section":{"start":"1:00","end":90}})");
  const auto options = video_output_options(request, video_item(""), s);
  EXPECT_EQ(options.container, Container::webm);
  EXPECT_EQ(options.audio_format, AudioFormat::m4a) << "the setting's, since the stored options lack it";
  EXPECT_EQ(options.file_template, "%(id)s.%(ext)s") << "an item without a name keeps the stored template";
  EXPECT_EQ(options.output_dir, fs::path("/downloads/video"));
  ASSERT_TRUE(options.section.has_value());
  // The text "1:00" reads as minutes and seconds, 60, and the number 90 is taken as it is. The
  // section 1 to 2 stored inside the options is ignored.
  EXPECT_EQ(*options.section, (video::records::Section{60, 90}));
}

TEST(VideoOutputOptions, StoredOptionsThatDoNotReadAreLeftOut) {
  settings::Settings s;
  // A container that does not exist, options that are an array, a request that is no object, and a
  // section with a negative start. Each one leaves its part at the default instead of failing.
  for (std::string_view request : {R"({"options":{"container":"avi"}})", R"({"options":[1,2]})", R"("text")",
                                   R"({"section":{"start":-1,"end":2}})"}) {
    const auto options = video_output_options(video_json(request), video_item("Clip.mp4"), s);
    EXPECT_EQ(options.container, Container::mp4) << request;
    EXPECT_EQ(options.section, std::nullopt) << request;
    EXPECT_EQ(options.file_template, "Clip.%(ext)s") << request;
  }
  EXPECT_EQ(video_output_options(json::Value(), video_item(".mp4"), s).file_template, ".mp4.%(ext)s")
      << "a name whose only dot comes first is its own stem";
  // With neither a name nor a stored template, the setting's template is finally used, here at its
  // default.
  EXPECT_EQ(video_output_options(json::Value(), video_item(""), s).file_template, "%(title)s [%(id)s].%(ext)s");
}

// Each text goes through both readers, so a row holds the expected answer of each. A text that
// belongs to one reads as the fallback in the other: "mkv" as an audio format gives m4a.
struct SettingText {
  const char* text;
  Container container;
  AudioFormat audio;
};

TEST(VideoOutputOptions, SettingTextsReadIntoTheirEnumerations) {
  // The match is exact, case included, so "MKV" and the empty text both end at mp4 and m4a.
  for (const SettingText& c : {SettingText{"mkv", Container::mkv, AudioFormat::m4a},
                               SettingText{"webm", Container::webm, AudioFormat::m4a},
                               SettingText{"mp3", Container::mp4, AudioFormat::mp3},
                               SettingText{"opus", Container::mp4, AudioFormat::opus},
                               SettingText{"flac", Container::mp4, AudioFormat::flac},
                               SettingText{"wav", Container::mp4, AudioFormat::wav},
                               SettingText{"MKV", Container::mp4, AudioFormat::m4a},
                               SettingText{"", Container::mp4, AudioFormat::m4a}}) {
    EXPECT_EQ(container_from_setting(c.text), c.container) << c.text;
    EXPECT_EQ(audio_format_from_setting(c.text), c.audio) << c.text;
  }
}

// ---- Container and format name ----------------------------------------------------------------

struct FormatCase {
  const char* name;
  const char* choice;
  const char* options;
  const char* format;
};

// GoogleTest finds this by its name and prints the case's name with it instead of the bytes of the
// struct.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class OutputFormatForChoice : public ::testing::TestWithParam<FormatCase> {};

TEST_P(OutputFormatForChoice, FirstTextInItsOrder) {
  settings::Settings s;
  // Neither "mkv" nor "flac" occurs in the rows' JSON, so seeing one of them means that the
  // setting was reached.
  s.video.container = "mkv";
  s.video.audio_format = "flac";
  EXPECT_EQ(output_format_for_choice(video_json(GetParam().choice), video_json(GetParam().options), s), GetParam().format);
}

// The order differs by kind. For audio the choice's own format comes first, then the options, then
// the setting; for video the options come before the choice. A null member counts as absent, and a
// choice that is not an object is treated as video. The text is passed on as it stands, so "AVI"
// comes back although no container matches it.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputFormatForChoice,
    ::testing::Values(FormatCase{"audio_choice_own", R"({"kind":"audio","audioFormat":"opus"})", R"({"audioFormat":"mp3"})", "opus"},
                      FormatCase{"audio_options", R"({"kind":"audio","audioFormat":null})", R"({"audioFormat":"mp3"})", "mp3"},
                      FormatCase{"audio_setting", R"({"kind":"audio"})", "null", "flac"},
                      FormatCase{"video_options_first", R"({"kind":"video","container":"webm"})", R"({"container":"mp4"})", "mp4"},
                      FormatCase{"video_choice", R"({"container":"webm"})", "{}", "webm"},
                      FormatCase{"video_setting", R"({"id":"x"})", "null", "mkv"},
                      FormatCase{"not_an_object", R"("audio")", R"({"audioFormat":"mp3"})", "mkv"},
                      FormatCase{"unmapped_text", "null", R"({"container":"AVI"})", "AVI"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContainerForOptions, TheOptionsTextElseTheSetting) {
  settings::Settings s;
  s.video.container = "webm";
  EXPECT_EQ(container_for_options(video_json(R"({"container":"mkv"})"), s), Container::mkv);
  // A text that names no container gives mp4 and not the setting's webm. The number in the next
  // check is not a text at all, so there the setting does apply.
  EXPECT_EQ(container_for_options(video_json(R"({"container":"ogg"})"), s), Container::mp4);
  EXPECT_EQ(container_for_options(video_json(R"({"container":1})"), s), Container::webm);
  EXPECT_EQ(container_for_options(json::Value(), s), Container::webm);
}

// ---- The choice of a job ----------------------------------------------------------------------

Choice video_choice(std::string id, std::optional<std::uint32_t> height, bool hdr = false) {
  Choice c;
  c.id = std::move(id);
  c.kind = ChoiceKind::video;
  // No value means that the height is unknown, which is not the same as 0.
  c.height = height;
  c.hdr = hdr;
  return c;
}

Choice audio_choice(std::string id, std::optional<AudioFormat> format) {
  Choice c;
  c.id = std::move(id);
  c.kind = ChoiceKind::audio;
  c.audio_format = format;
  return c;
}

struct PickCase {
  const char* name;
  std::vector<Choice> fresh;
  // The choice saved with the item, which the function tries to find again among the fresh ones.
  std::optional<Choice> stored;
  // 0 sets no limit.
  std::uint32_t preferred_height;
  std::optional<std::string> picked;  // the id
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class PickChoice : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickChoice, PicksByTheRules) {
  settings::Settings s;
  s.video.preferred_height = GetParam().preferred_height;
  const auto picked = pick_choice(GetParam().fresh, GetParam().stored, s);
  // Compared by id, and an empty result is a valid expectation: with nothing fresh and nothing
  // stored there is nothing to pick.
  EXPECT_EQ(picked ? std::optional(picked->id) : std::nullopt, GetParam().picked);
}

// Tallest first, with the HDR entry between two plain ones, so a pick that passes over HDR lands
// on 720 instead of 1080.
const std::vector<Choice> kLadder = {video_choice("2160", 2160), video_choice("1080hdr", 1080, true), video_choice("720", 720)};
const std::vector<Choice> kAudio = {audio_choice("m4a", AudioFormat::m4a), audio_choice("opus", AudioFormat::opus)};

// With nothing stored, a limit of 1080 rules out 2160, HDR is skipped, and 720 remains. An equal
// id wins at once, even with another height. A stored plain 1440 finds 2160 too high and 1080 HDR,
// so it also gets 720; a stored 360 fits none and takes the first video. A stored audio choice
// looks for its format, where no format matches no format, then takes the first audio. When the
// fresh list has none of its kind, the stored choice itself is returned.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickChoice,
    ::testing::Values(
        PickCase{"preferred_1080_skips_hdr", kLadder, std::nullopt, 1080, "720"},
        PickCase{"preferred_0_first_sdr", kLadder, std::nullopt, 0, "2160"},
        PickCase{"unknown_height_passes", {video_choice("big", 4320), video_choice("unknown", std::nullopt)}, std::nullopt, 480, "unknown"},
        PickCase{"nothing_fits_first_fresh", {audio_choice("a", std::nullopt), video_choice("hdr", 720, true)}, std::nullopt, 1080, "a"},
        PickCase{"no_fresh_no_stored", {}, std::nullopt, 1080, std::nullopt},
        PickCase{"same_id_wins", kLadder, video_choice("1080hdr", 144), 1080, "1080hdr"},
        PickCase{"audio_same_format", kAudio, audio_choice("gone", AudioFormat::opus), 1080, "opus"},
        PickCase{"audio_no_format_matches_none", {audio_choice("m4a", AudioFormat::m4a), audio_choice("plain", std::nullopt)},
                 audio_choice("gone", std::nullopt), 1080, "plain"},
        PickCase{"audio_first_audio", kAudio, audio_choice("gone", AudioFormat::wav), 1080, "m4a"},
        PickCase{"audio_stored_itself", kLadder, audio_choice("gone", AudioFormat::wav), 1080, "gone"},
        PickCase{"video_same_hdr_not_higher", kLadder, video_choice("gone", 1440), 1080, "720"},
        PickCase{"video_hdr_kept", kLadder, video_choice("gone", 2160, true), 0, "1080hdr"},
        PickCase{"video_without_height_any", kLadder, video_choice("gone", std::nullopt), 0, "2160"},
        PickCase{"video_first_video", kLadder, video_choice("gone", 360), 0, "2160"},
        PickCase{"video_stored_itself", kAudio, video_choice("gone", 360), 0, "gone"},
        PickCase{"stored_without_fresh", {}, video_choice("gone", 360), 0, "gone"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Room to put a video together -------------------------------------------------------------

FreeSpaceQuery fixed_free(std::optional<std::uint64_t> free) {
  // Answers the same for every folder; no value stands for a volume whose free space cannot be
  // read.
  return [free](const fs::path&) { return free; };
}

TEST(CheckMergeSpace, CountsTheStreamsThatArePlusTheHeadroom) {
  auto made = nuvex::testing::fixtures::TempDir::create("merge-space");
  ASSERT_TRUE(made.has_value()) << made.error();
  const auto& dir = *made;
  // Sparse files: their sizes count, they take no room.
  std::ofstream(dir.path() / "video.mp4").close();
  fs::resize_file(dir.path() / "video.mp4", 3'000'000'000);
  std::ofstream(dir.path() / "audio.m4a").close();
  fs::resize_file(dir.path() / "audio.m4a", 200'000'000);
  // The entry without a path, the missing file and the folder must each count as 0, which leaves
  // 3,000,000,000 + 200,000,000 bytes.
  const std::vector<std::optional<fs::path>> streams = {dir.path() / "video.mp4", std::nullopt, dir.path() / "missing.webm",
                                                        dir.path(), dir.path() / "audio.m4a"};
  fs::path asked;
  auto refused = check_merge_space(streams, dir.path() / "out" / "Clip.mp4", [&](const fs::path& folder) {
    asked = folder;
    return std::optional<std::uint64_t>(1'000'000'000);
  });
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), (engine::records::NotEnoughSpace{3'200'000'000 + kMergeHeadroom, 1'000'000'000}));
  // The sizes are shown in units of a thousand million bytes with one decimal; the headroom lifts
  // 3.2 to 3.3.
  EXPECT_EQ(refused.error().message(),
            "Not enough free disk space to put the video together: it needs about 3.3 GB, 1.0 GB is free");
  // The query gets the folder of the output file and not the file itself, and that folder has not
  // been created.
  EXPECT_EQ(asked, dir.path() / "out");

  // Exactly the needed amount is enough; the check refuses when there is less.
  EXPECT_TRUE(check_merge_space(streams, dir.path() / "Clip.mp4", fixed_free(3'200'000'000 + kMergeHeadroom)).has_value());
  EXPECT_TRUE(check_merge_space(streams, dir.path() / "Clip.mp4", fixed_free(std::nullopt)).has_value())
      << "unknown free space passes";
  check_merge_space({}, "Clip.mp4", [&](const fs::path& folder) {
    asked = folder;
    return std::optional<std::uint64_t>();
  });
  // A bare file name has an empty parent path, so the current folder is asked about instead.
  EXPECT_EQ(asked, fs::path("."));
}

TEST(CheckMergeSpace, ASmallVolumeRefusesEvenTheHeadroom) {
  auto volume = nuvex::testing::fixtures::SmallTmpfs::mount("32m");
  // Mounting may not be possible where the tests run, and then the test is skipped and not failed.
  if (!volume) GTEST_SKIP() << volume.error();
  // No query is passed, so the real volume is asked, through a folder that does not exist on it
  // yet.
  auto refused = check_merge_space({}, volume->path() / "not-yet" / "Clip.mp4");
  ASSERT_FALSE(refused.has_value());
  // Without streams the headroom is all that is needed, and it is more than this volume's 32 MiB,
  // or 33,554,432 bytes, can offer.
  EXPECT_EQ(refused.error().needed, kMergeHeadroom);
  EXPECT_LE(refused.error().free, 32u * 1024 * 1024);
}

}  // namespace
}  // namespace nuvex::core::manager::jobs
