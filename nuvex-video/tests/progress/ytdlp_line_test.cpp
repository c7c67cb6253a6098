/*
 * Checks how one line of yt-dlp output becomes an event: a progress record, an output file, an
 * error, a warning or nothing. The large table goes through parse_ytdlp_progress, which tells the
 * kinds apart by how a line begins: a NUVEX marker followed by JSON, an ERROR or WARNING prefix,
 * or a bracketed tag. The smaller tests call the helpers for sizes, clock times, stages and
 * key=value lines directly, where odd spellings are easier to list. No state passes from one line
 * to the next.
 */
#include "nuvex-video/progress/ytdlp_line.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

#include "nuvex-video/progress/download_line.hpp"
#include "nuvex-video/progress/postprocessor_stage.hpp"

namespace nuvex::video::progress {
namespace {

// Counts too large for 64 bits are expected to stop at this value, 2^64 - 1, instead of wrapping
// or vanishing.
constexpr std::uint64_t kMaxCount = std::numeric_limits<std::uint64_t>::max();

// These four wrap a payload in the matching alternative of the event, so that a table row reads as
// the meaning of its line.
YtdlpEvent progress(YtdlpProgress record) { return {YtdlpEvent::Progress{std::move(record)}}; }
YtdlpEvent file(std::string path) { return {YtdlpEvent::OutputFile{std::move(path)}}; }
YtdlpEvent error(std::string message) { return {YtdlpEvent::Error{std::move(message)}}; }
YtdlpEvent warning(std::string message) { return {YtdlpEvent::Warning{std::move(message)}}; }

// A record of the download dictionary: Downloading with the given fields.
YtdlpProgress downloading(YtdlpProgress fields = {}) {
  // Works on its own copy and overwrites the stage, so a row lists only the fields that its line
  // supplies; the rest keep their defaults.
  fields.stage = YtdlpStage::Downloading;
  return fields;
}

YtdlpProgress processing(YtdlpStage stage, std::string tag, std::optional<std::string> filename = std::nullopt) {
  // Bracketed log lines carry no status of their own, so the expected one is the fixed word
  // "processing". The JSON rows build their records directly because their status comes from the
  // line.
  return {.stage = stage, .status = "processing", .filename = std::move(filename), .postprocessor = std::move(tag)};
}

// An empty `event` means the line must be ignored, which differs from a progress event with
// nothing filled in: "NUVEX null" gives the latter.
struct ToolLineCase {
  const char* name;
  std::string line;
  std::optional<YtdlpEvent> event;
};

void PrintTo(const ToolLineCase& c, std::ostream* os) { *os << c.name; }

class ToolLine : public ::testing::TestWithParam<ToolLineCase> {};

TEST_P(ToolLine, MeansWhatTheTableSays) {
  const auto& c = GetParam();
  const auto event = parse_ytdlp_progress(c.line);
  // Stops here on a mismatch, because the code below dereferences both events.
  ASSERT_EQ(event.has_value(), c.event.has_value()) << c.line;
  if (!event) return;
  EXPECT_EQ(event->value.index(), c.event->value.index());
  if (const auto* got = event->get_if<YtdlpEvent::Progress>()) {
    const YtdlpProgress& want = c.event->get_if<YtdlpEvent::Progress>()->record;
    // Fields are compared one at a time, so a failure names the field that differs instead of two
    // whole records.
    const YtdlpProgress& r = got->record;
    EXPECT_EQ(r.stage, want.stage);
    EXPECT_EQ(r.status, want.status);
    EXPECT_EQ(r.downloaded_bytes, want.downloaded_bytes);
    EXPECT_EQ(r.total_bytes, want.total_bytes);
    EXPECT_EQ(r.total_is_estimate, want.total_is_estimate);
    // Presence is settled first, as both values are dereferenced next.
    ASSERT_EQ(r.percent.has_value(), want.percent.has_value());
    if (r.percent) {
      // The percentage may come out of a division, so it is compared with a tolerance of a few
      // units in the last place.
      EXPECT_DOUBLE_EQ(*r.percent, *want.percent);
    }
    EXPECT_EQ(r.speed, want.speed);
    EXPECT_EQ(r.eta, want.eta);
    EXPECT_EQ(r.fragment_index, want.fragment_index);
    EXPECT_EQ(r.fragment_count, want.fragment_count);
    EXPECT_EQ(r.filename, want.filename);
    EXPECT_EQ(r.postprocessor, want.postprocessor);
  } else {
    EXPECT_EQ(*event, *c.event);
  }
}

// A known total beats the reported _percent: 1500 of 1000 bytes is 150%, capped at 100, though the
// line says 3. With a total of 0 there is nothing to divide by, so _percent is taken as it is,
// even 150.5. Fractions of counts are cut off: "12.7" gives 12. The download tag states no byte
// count, so it is worked out: 45.3% of 10485760 is 4750049.28, stored as 4750049. Prefixes and
// tags must match in case and start the line, so an indented ERROR means nothing.
const ToolLineCase kToolLines[] = {
    // The download dictionary.
    {"half_of_a_known_total", R"(NUVEX {"status": "downloading", "downloaded_bytes": 500, "total_bytes": 1000})",
     progress(downloading({.status = "downloading", .downloaded_bytes = 500, .total_bytes = 1000, .percent = 50.0}))},
    {"estimated_total", R"(NUVEX {"total_bytes": null, "total_bytes_estimate": 2000, "_percent": 7.5})",
     progress(downloading({.total_bytes = 2000, .total_is_estimate = true, .percent = 7.5}))},
    {"no_total_no_estimate", R"(NUVEX {"downloaded_bytes": 10})", progress(downloading({.downloaded_bytes = 10}))},
    {"percent_capped", R"(NUVEX {"downloaded_bytes": 1500, "total_bytes": 1000, "_percent": 3})",
     progress(downloading({.downloaded_bytes = 1500, .total_bytes = 1000, .percent = 100.0}))},
    {"zero_total_takes_uncapped_percent", R"(NUVEX {"downloaded_bytes": 5, "total_bytes": 0, "_percent": 150.5})",
     progress(downloading({.downloaded_bytes = 5, .total_bytes = 0, .percent = 150.5}))},
    {"count_from_a_string_cut_toward_zero", R"(NUVEX {"downloaded_bytes": "12.7"})",
     progress(downloading({.downloaded_bytes = 12}))},
    {"negative_count_absent", R"(NUVEX {"downloaded_bytes": -5, "eta": 4})", progress(downloading({.eta = 4}))},
    {"count_string_not_a_number_absent", R"(NUVEX {"downloaded_bytes": "x"})", progress(downloading())},
    {"count_boolean_absent", R"(NUVEX {"downloaded_bytes": true})", progress(downloading())},
    {"count_beyond_64_bits_is_the_largest", R"(NUVEX {"downloaded_bytes": 18446744073709551616, "total_bytes": 1e30})",
     progress(downloading({.downloaded_bytes = kMaxCount, .total_bytes = kMaxCount, .percent = 100.0}))},
    {"every_other_field", R"(NUVEX {"speed": "1.5e3", "eta": 9.9, "fragment_index": 3, "fragment_count": 10, "filename": "/o/a.mp4", "status": 7})",
     progress(downloading({.speed = 1500.0, .eta = 9, .fragment_index = 3, .fragment_count = 10, .filename = "/o/a.mp4"}))},
    {"null_after_the_marker", "NUVEX null", progress(downloading())},
    {"empty_array_after_the_marker", "NUVEX []", progress(downloading())},
    {"marker_with_text_that_is_not_json", "NUVEX {downloaded_bytes: 1}", std::nullopt},
    {"marker_alone", "NUVEX ", std::nullopt},
    // The post-processing dictionary.
    {"merger", R"(NUVEXPP {"status": "started", "postprocessor": "FFmpegMerger"})",
     progress({.stage = YtdlpStage::Merging, .status = "started", .postprocessor = "FFmpegMerger"})},
    {"move_files_after_download", R"(NUVEXPP {"status": "finished", "postprocessor": "MoveFilesAfterDownload"})",
     progress({.stage = YtdlpStage::MovingFiles, .status = "finished", .postprocessor = "MoveFilesAfterDownload"})},
    {"unknown_name_is_post_processing", R"(NUVEXPP {"postprocessor": "FFmpegFixupM3u8"})",
     progress({.stage = YtdlpStage::PostProcessing, .postprocessor = "FFmpegFixupM3u8"})},
    {"no_name_is_an_empty_one", R"(NUVEXPP {"status": "started"})",
     progress({.stage = YtdlpStage::PostProcessing, .status = "started", .postprocessor = ""})},
    {"post_processing_not_json", "NUVEXPP {", std::nullopt},
    // The file marker.
    {"file_as_json", R"(NUVEXFILE "C:\\Videos\\a \"b\".mp4")", file(R"(C:\Videos\a "b".mp4)")},
    {"file_bare_and_trimmed", "NUVEXFILE   /out/a b.mp4  \r\n\r", file("/out/a b.mp4")},
    // Errors and warnings.
    {"error_alone", "ERROR: ", error("")},
    {"error_untrimmed", "ERROR:  [generic] broke ", error(" [generic] broke ")},
    {"error_indented", "  ERROR: broke", std::nullopt},
    {"error_in_lower_case", "error: broke", std::nullopt},
    {"warning", "WARNING: slow", warning("slow")},
    // Bracketed log lines.
    {"merger_with_a_quoted_path", R"([Merger] Merging formats into "/out/a b.mp4")",
     progress(processing(YtdlpStage::Merging, "Merger", "/out/a b.mp4"))},
    {"extract_audio_with_a_destination", "[ExtractAudio] Destination: /out/a.mp3",
     progress(processing(YtdlpStage::ExtractingAudio, "ExtractAudio", "/out/a.mp3"))},
    {"fixup_m3u8_without_a_file", R"([FixupM3u8] Fixing MPEG-TS in MP4 container of "/out/a.mp4")",
     progress(processing(YtdlpStage::PostProcessing, "FixupM3u8"))},
    {"fixup_alone", "[Fixup]", progress(processing(YtdlpStage::PostProcessing, "Fixup"))},
    {"metadata", "[Metadata] Adding metadata to \"/out/a.mp4\"", progress(processing(YtdlpStage::Metadata, "Metadata"))},
    {"info_tag", "[info] abc: Downloading 1 format(s): 0", std::nullopt},
    {"tag_in_other_case", "[merger] Merging formats into \"/a\"", std::nullopt},
    {"no_closing_bracket", "[Merger Merging formats", std::nullopt},
    // The download tag.
    {"download_progress_with_everything", "[download]  45.3% of ~ 10.00MiB at  1.00MiB/s ETA 00:10 (frag 3/10)",
     progress(downloading({.status = "downloading", .downloaded_bytes = 4750049, .total_bytes = 10485760,
                           .total_is_estimate = true, .percent = 45.3, .speed = 1048576.0, .eta = 10,
                           .fragment_index = 3, .fragment_count = 10}))},
    {"download_finished", "[download] 100% of 10.00MiB in 00:00:03 at 3.00MiB/s",
     progress(downloading({.status = "downloading", .downloaded_bytes = 10485760, .total_bytes = 10485760,
                           .percent = 100.0, .speed = 3145728.0}))},
    {"download_estimate_by_prefix_and_unknown_speed", "[download]  10.0% of ~10.00KiB at Unknown B/s ETA Unknown",
     progress(downloading({.status = "downloading", .downloaded_bytes = 1024, .total_bytes = 10240,
                           .total_is_estimate = true, .percent = 10.0}))},
    {"download_keyword_last", "[download] 5% of", progress(downloading({.status = "downloading", .percent = 5.0}))},
    {"download_destination", "[download] Destination: /out/a b.f137.mp4",
     progress(downloading({.status = "downloading", .filename = "/out/a b.f137.mp4"}))},
    {"download_resuming", "[download] Resuming download at byte 1234", std::nullopt},
    // Nothing.
    {"empty", "\r\n", std::nullopt},
    {"ffmpeg_report_line", "out_time_us=15000000", std::nullopt},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, ToolLine, ::testing::ValuesIn(kToolLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SizeText, ReadsTheListedUnitsOnly) {
  // Units with an "i" count in powers of 1024, the others in powers of 1000: 10.00MiB is 10 * 1024
  // * 1024 = 10485760 and 10.00MB is 10000000. The unit is required, follows without a space and
  // is matched by case, with KB and kB both accepted. TB is rejected although TiB and GB are
  // known. A negative size gives 0 instead of nothing.
  const struct {
    const char* text;
    std::optional<std::uint64_t> bytes;
  } cases[] = {
      {"10.00MB", 10000000},  {"10.00KB", 10000},        {"10.00kB", 10000},         {"10.00MiB", 10485760},
      {"1.5GiB", 1610612736}, {"2TiB", 2199023255552},   {"3B", 3},                  {"1GB", 1000000000},
      {"10.00 MiB", std::nullopt}, {"10TB", std::nullopt}, {"10mb", std::nullopt},   {"100", std::nullopt},
      {"Unknown", std::nullopt}, {"~10MiB", std::nullopt}, {"-1KiB", 0},
  };
  // EXPECT lets the loop go on after a failure, and the text tells which row it was.
  for (const auto& c : cases) EXPECT_EQ(parse_size_text(c.text), c.bytes) << c.text;
}

TEST(ClockSeconds, AddsUpItsParts) {
  // Each colon multiplies what came before by 60: 01:02:03 is 1 * 3600 + 2 * 60 + 3 = 3723. A lone
  // number is seconds and may exceed 59. One empty, negative or fractional part spoils the whole
  // text, while a plus sign is allowed.
  const struct {
    const char* text;
    std::optional<std::uint64_t> seconds;
  } cases[] = {
      {"00:10", 10},        {"01:02:03", 3723},    {"75", 75},              {"+5", 5},
      {"", std::nullopt},   {"1::2", std::nullopt}, {"-1", std::nullopt},   {"1:x", std::nullopt},
      {"1.5", std::nullopt}, {"Unknown", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_clock_seconds(c.text), c.seconds) << c.text;
}

TEST(PostprocessorStage, NamesAndTagsAreTwoTables) {
  // Lookup by postprocessor name has an answer for any input here: an unknown or empty name falls
  // back to PostProcessing.
  EXPECT_EQ(postprocessor_stage("FFmpegMerger"), YtdlpStage::Merging);
  EXPECT_EQ(postprocessor_stage("Remuxer"), YtdlpStage::Converting);
  EXPECT_EQ(postprocessor_stage("FFmpegVideoRemuxer"), YtdlpStage::Converting);
  EXPECT_EQ(postprocessor_stage("FFmpegEmbedSubtitle"), YtdlpStage::Subtitles);
  EXPECT_EQ(postprocessor_stage("EmbedThumbnail"), YtdlpStage::Thumbnail);
  EXPECT_EQ(postprocessor_stage("FFmpegMetadata"), YtdlpStage::Metadata);
  EXPECT_EQ(postprocessor_stage("ModifyChapters"), YtdlpStage::SponsorBlock);
  EXPECT_EQ(postprocessor_stage("Fixup"), YtdlpStage::PostProcessing);
  EXPECT_EQ(postprocessor_stage(""), YtdlpStage::PostProcessing);
  // Lookup by log tag gives nothing for an unknown tag, so that other bracketed lines such as
  // [info] can be ignored. A name from the first table is not automatically a tag: "FFmpegMerger"
  // is a name, while the log line says "Merger".
  EXPECT_EQ(log_tag_stage("Remuxer"), std::nullopt);
  EXPECT_EQ(log_tag_stage("MoveFilesAfterDownload"), std::nullopt);
  EXPECT_EQ(log_tag_stage("FFmpegMerger"), std::nullopt);
  // Tags that begin with "Fixup" count whatever follows, as in FixupM3u8; "Fixu" is one letter
  // short and is unknown.
  EXPECT_EQ(log_tag_stage("FixupStretched"), YtdlpStage::PostProcessing);
  EXPECT_EQ(log_tag_stage("Fixu"), std::nullopt);
  EXPECT_EQ(log_tag_stage("SponsorBlock"), YtdlpStage::SponsorBlock);
}

TEST(KeyValueLine, TellsFfmpegsReportFromTheToolsLines) {
  // The line is trimmed first, then the text before the first equals sign decides: it must be
  // non-empty and made of lower-case letters, digits and underscores. The value is free, so
  // "total_size=" and "a1_b=x=y" both pass. A marker line with an equals sign inside its JSON
  // fails, because the space, brace and quotes before that sign cannot be part of a key.
  const struct {
    const char* line;
    bool key_value;
  } cases[] = {
      {"out_time_us=15000000", true}, {"  progress=end \r", true}, {"total_size=", true}, {"a1_b=x=y", true},
      {"=x", false},                  {"Out=1", false},             {"a b=1", false},     {"frame 12", false},
      {"[download] a=b", false},      {"NUVEX {\"a\":\"b=c\"}", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_key_value_line(c.line), c.key_value) << c.line;
}

}  // namespace
}  // namespace nuvex::video::progress
