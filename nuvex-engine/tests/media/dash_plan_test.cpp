/*
 * Drives the DASH planner from manifest text to the tracks and segment URLs of a download. Most
 * tests go through one helper that parses the text and selects representations against a fixed
 * manifest URL, then compare the URLs, labels, counts or error that come out. Tables of cases
 * cover addressing, the segment cap, selection and refusals, with some manifests read from fixture
 * folders. The probe, which lists video variants instead of planning a download, is checked on
 * some of the same texts. The closing test compares planned URLs with what the URL parser gives
 * for each one alone.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <ostream>
#include <string>

#include "nuvex-engine/media/dash/selection.hpp"
#include "nuvex-engine/media/dash/template.hpp"
#include "support/fixture_text.hpp"
#include "support/plan_rows.hpp"

namespace nuvex::engine::media {
namespace {

using records::EngineError;
using test::RefusalCase;
namespace vs = records::variant_selection;

const url::Url kManifestUrl = url::Url::parse("https://cdn.example/dash/show.mpd").value();

// Runs both steps, reading and selecting, and returns one error type for them: a reading failure,
// which is plain text, is wrapped as a dash error with the prefix "invalid MPD: ". Without a
// selection the best representation is taken.
std::expected<StreamPlan, EngineError> plan(const std::string& text,
                                            const records::VariantSelection& selection = vs::Best{}) {
  auto mpd = read_mpd(text);
  if (!mpd) return std::unexpected(EngineError::dash("invalid MPD: " + mpd.error()));
  return select_dash_representations(*mpd, kManifestUrl, selection);
}

// A manifest of one video representation "v" (bandwidth 1000) with the given pieces.
std::string one_video(const std::string& representation, const std::string& period_attributes = "",
                      const std::string& set_inner = "") {
  // The set inner text goes before the representation, so elements passed there are shared by the
  // set, while the first argument lands inside the representation itself. With no period
  // attributes the period has no duration, which some cases depend on.
  return fmt::format(
      "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\"><Period {}>"
      "<AdaptationSet contentType=\"video\">{}<Representation id=\"v\" bandwidth=\"1000\">{}</Representation>"
      "</AdaptationSet></Period></MPD>",
      period_attributes, set_inner, representation);
}

// Keeps plan order. An initialization item is an ordinary first entry of the segments, so expected
// lists must start with it when the manifest names one.
std::vector<std::string> urls_of(const TrackPlan& track) {
  std::vector<std::string> urls;
  for (const PlannedSegment& s : track.segments) urls.push_back(s.url);
  return urls;
}

// Joins by plain concatenation and not through the URL parser, so the expected values stay
// independent of the resolution being tested. Names must therefore be written in their final,
// already resolved form.
std::vector<std::string> under_dash(std::initializer_list<const char*> names) {
  std::vector<std::string> urls;
  for (const char* n : names) urls.push_back(std::string("https://cdn.example/dash/") + n);
  return urls;
}

struct AddressingCase {
  const char* name;
  std::string manifest;
  std::vector<std::string> urls;
};
void PrintTo(const AddressingCase& c, std::ostream* os) { *os << c.name; }

class DashAddressing : public ::testing::TestWithParam<AddressingCase> {};

// Values are inherited downwards and the nearest one wins. In the merge case the period gives
// media, initialization and duration 9, the set gives startNumber 10 and the representation gives
// duration 2, so 6 s become p10, p11 and p12 after p-init.mp4. Base URLs chain in the same way,
// each resolved against the one above: root/, p/, s/ and r/ add up, while "/top.m4s" goes back to
// the host's root.
TEST_P(DashAddressing, GivesTheSegmentUrlsInOrder) {
  const auto got = plan(GetParam().manifest);
  ASSERT_TRUE(got.has_value()) << records::debug_text(got.error());
  // The manifests in the table hold video only, so a second track would mean that something was
  // planned twice or given the wrong type.
  ASSERT_EQ(got->tracks.size(), 1u);
  EXPECT_EQ(urls_of(got->tracks[0]), GetParam().urls);
}

// A period of 10 s over 4 s segments rounds up to three, with $Time$ counted in timescale units:
// 0, 4, 8 or 0, 4000, 8000. Numbers 5 to 7 need no period duration. In a timeline, r counts
// repeats after the first: r=2 with d=10 gives times 0, 10, 20, and the next entry, having no t,
// continues at 30. With r=-1 the entry fills the period, so 35 s gives 0, 10, 20, 30; one starting
// at 100, past the end, still gives one segment.
const AddressingCase kAddressingCases[] = {
    {"DurationInSeconds", one_video("<SegmentTemplate media=\"s$Number$_$Time$.m4s\" duration=\"4\" timescale=\"1\"/>",
                                    "duration=\"PT10S\""),
     under_dash({"s1_0.m4s", "s2_4.m4s", "s3_8.m4s"})},
    {"DurationInTimescaleUnits",
     one_video("<SegmentTemplate media=\"s$Number$_$Time$.m4s\" duration=\"4000\" timescale=\"1000\"/>", "duration=\"PT10S\""),
     under_dash({"s1_0.m4s", "s2_4000.m4s", "s3_8000.m4s"})},
    {"EndNumberWithoutPeriodDuration",
     one_video("<SegmentTemplate media=\"$Number$.m4s\" startNumber=\"5\" endNumber=\"7\" duration=\"2\"/>"),
     under_dash({"5.m4s", "6.m4s", "7.m4s"})},
    {"EndNumberBelowStartFallsBackToThePeriod",
     one_video("<SegmentTemplate media=\"$Number$.m4s\" startNumber=\"5\" endNumber=\"4\" duration=\"2\"/>",
               "duration=\"PT4S\""),
     under_dash({"5.m4s", "6.m4s"})},
    {"ZeroPeriodGivesOnlyTheInitItem",
     one_video("<SegmentTemplate media=\"$Number$.m4s\" initialization=\"init.mp4\" duration=\"2\"/>", "duration=\"PT0S\""),
     under_dash({"init.mp4"})},
    {"TimelineRepeatThenNextEntry",
     one_video("<SegmentTemplate media=\"$Number$_$Time$.m4s\" startNumber=\"3\"><SegmentTimeline>"
               "<S t=\"0\" d=\"10\" r=\"2\"/><S d=\"5\"/></SegmentTimeline></SegmentTemplate>"),
     under_dash({"3_0.m4s", "4_10.m4s", "5_20.m4s", "6_30.m4s"})},
    {"OpenEndedTimelineStartingPastTheEnd",
     one_video("<SegmentTemplate media=\"$Time$.m4s\" timescale=\"1\"><SegmentTimeline><S t=\"100\" d=\"10\" r=\"-1\"/>"
               "</SegmentTimeline></SegmentTemplate>",
               "duration=\"PT35S\""),
     under_dash({"100.m4s"})},
    {"OpenEndedTimelineFromZero",
     one_video("<SegmentTemplate media=\"$Time$.m4s\" timescale=\"1\"><SegmentTimeline><S t=\"0\" d=\"10\" r=\"-1\"/>"
               "</SegmentTimeline></SegmentTemplate>",
               "duration=\"PT35S\""),
     under_dash({"0.m4s", "10.m4s", "20.m4s", "30.m4s"})},
    {"InitializationElementWithIdentifiers",
     one_video("<SegmentTemplate media=\"$RepresentationID$/$Number%03d$.m4s\" duration=\"2\">"
               "<Initialization sourceURL=\"$RepresentationID$/init-$Bandwidth$.mp4\"/></SegmentTemplate>",
               "duration=\"PT4S\""),
     under_dash({"v/init-1000.mp4", "v/001.m4s", "v/002.m4s"})},
    {"LongRepresentationIdInTemplates",
     "<MPD type=\"static\" mediaPresentationDuration=\"PT2S\"><Period><AdaptationSet contentType=\"video\">"
     "<Representation id=\"video-avc1-1920x1080-6000k\"><SegmentTemplate media=\"$RepresentationID$/$Number$.m4s\" "
     "initialization=\"$RepresentationID$/init.mp4\" duration=\"2\"/></Representation></AdaptationSet></Period></MPD>",
     under_dash({"video-avc1-1920x1080-6000k/init.mp4", "video-avc1-1920x1080-6000k/1.m4s"})},
    {"TemplatesMergeFromPeriodToRepresentation",
     "<MPD type=\"static\" mediaPresentationDuration=\"PT6S\"><Period>"
     "<SegmentTemplate media=\"p$Number$.m4s\" duration=\"9\" initialization=\"p-init.mp4\"/>"
     "<AdaptationSet contentType=\"video\"><SegmentTemplate startNumber=\"10\"/>"
     "<Representation id=\"v\"><SegmentTemplate duration=\"2\"/></Representation></AdaptationSet></Period></MPD>",
     under_dash({"p-init.mp4", "p10.m4s", "p11.m4s", "p12.m4s"})},
    {"BaseUrlsChainFromManifestToRepresentation",
     "<MPD type=\"static\"><BaseURL>https://media.example/root/</BaseURL><Period><BaseURL>p/</BaseURL>"
     "<AdaptationSet contentType=\"video\"><BaseURL>s/</BaseURL><Representation id=\"v\"><BaseURL>r/</BaseURL>"
     "<SegmentList><SegmentURL media=\"1.m4s\"/><SegmentURL media=\"/top.m4s\"/></SegmentList>"
     "</Representation></AdaptationSet></Period></MPD>",
     {"https://media.example/root/p/s/r/1.m4s", "https://media.example/top.m4s"}},
    {"BaseUrlOnly", one_video("<BaseURL>video-1080.mp4</BaseURL>"), under_dash({"video-1080.mp4"})},
    {"SegmentBaseIsTheWholeFile", one_video("<BaseURL>v.mp4</BaseURL><SegmentBase indexRange=\"0-99\"/>"),
     under_dash({"v.mp4"})},
    {"NoAddressingAtAllIsTheManifestBase", one_video(""), {"https://cdn.example/dash/show.mpd"}},
    {"PrefixedNamespace",
     "<mpd:MPD xmlns:mpd=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\"><mpd:Period><mpd:AdaptationSet "
     "contentType=\"video\"><mpd:Representation id=\"v\"><mpd:BaseURL>x.mp4</mpd:BaseURL></mpd:Representation>"
     "</mpd:AdaptationSet></mpd:Period></mpd:MPD>",
     under_dash({"x.mp4"})},
    {"EntityIsNotExpanded", test::fixture_text("dash/plans/external_entity_not_expanded.mpd"),
     under_dash({"&secret;"})},
};
// The case name becomes part of the test's name, so it has to be unique in the table and hold only
// characters that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Manifests, DashAddressing, ::testing::ValuesIn(kAddressingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An inclusive range in the manifest becomes a half-open one in the plan: 0-99 turns into {0, 100}
// and 100-199 into {100, 200}. A reversed range (199-100) or an unreadable one (abc) does not
// refuse the list; the item stays and loses its range. An entry without a media attribute takes
// the BaseURL, here all.mp4.
TEST(DashAddressing, SegmentListRangesAndItsInitialization) {
  const auto got = plan(one_video(
      "<BaseURL>all.mp4</BaseURL><SegmentList><Initialization range=\"0-99\"/>"
      "<SegmentURL mediaRange=\"100-199\"/><SegmentURL mediaRange=\"199-100\"/><SegmentURL media=\"x.mp4\" mediaRange=\"abc\"/>"
      "</SegmentList>"));
  ASSERT_TRUE(got.has_value()) << records::debug_text(got.error());
  const std::string all = "https://cdn.example/dash/all.mp4";
  const std::vector<PlannedSegment> expected{{ByteRange{0, 100}, all, std::nullopt},
                                             {ByteRange{100, 200}, all, std::nullopt},
                                             {std::nullopt, all, std::nullopt},
                                             {std::nullopt, "https://cdn.example/dash/x.mp4", std::nullopt}};
  EXPECT_EQ(got->tracks[0].segments, expected);
}

// Segments last 4 s, so the count is the period divided by four, rounded up: 800000 s give exactly
// 200000 segments, and 800001 s give 200001.
std::string duration_manifest(std::uint64_t period_seconds, const char* media) {
  return one_video(fmt::format("<SegmentTemplate media=\"{}\" duration=\"4\"/>", media),
                   fmt::format("duration=\"PT{}S\"", period_seconds));
}

// The repeat count leaves out the first segment, hence the minus one: 200000 segments are written
// as r="199999". The argument must be at least 1, because 0 would wrap round in unsigned
// arithmetic.
std::string timeline_manifest(std::uint64_t segments, bool with_init) {
  return one_video(fmt::format("<SegmentTemplate media=\"$Number$.m4s\"{}><SegmentTimeline><S t=\"0\" d=\"1\" r=\"{}\"/>"
                               "</SegmentTimeline></SegmentTemplate>",
                               with_init ? " initialization=\"init.mp4\"" : "", segments - 1));
}

struct CapCase {
  const char* name;
  std::string manifest;
  std::size_t items;  // 0: refused with the cap's text
};
void PrintTo(const CapCase& c, std::ostream* os) { *os << c.name; }

class DashSegmentCap : public ::testing::TestWithParam<CapCase> {};

// The error is compared whole, so a refusal for some other reason does not pass as the cap.
TEST_P(DashSegmentCap, TwoHundredThousandItemsAreTheMost) {
  const auto got = plan(GetParam().manifest);
  if (GetParam().items == 0) {
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), EngineError::unsupported("more than 200000 segments"));
  } else {
    ASSERT_TRUE(got.has_value()) << records::debug_text(got.error());
    EXPECT_EQ(got->tracks[0].segments.size(), GetParam().items);
  }
}

// The initialization item counts towards the cap. 200000 timeline segments fit alone, but with an
// init item they make 200001 and are refused; 199999 with an init item fill the cap exactly.
const CapCase kCapCases[] = {
    {"DurationCountAtTheCap", duration_manifest(800'000, "$Number$.m4s"), 200'000},
    // The count is refused before any URL is built: the template's own fault never shows.
    {"DurationCountPastTheCapBeforeExpanding", duration_manifest(800'001, "$SubNumber$.m4s"), 0},
    {"TimelineAtTheCap", timeline_manifest(200'000, false), 200'000},
    {"TimelineAtTheCapWithInit", timeline_manifest(200'000, true), 0},
    {"TimelineBelowTheCapWithInit", timeline_manifest(199'999, true), 200'000},
    {"TimelineFile", test::fixture_text("dash/refused/timeline_of_200001_segments.mpd"), 0},
};
INSTANTIATE_TEST_SUITE_P(Counts, DashSegmentCap, ::testing::ValuesIn(kCapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two video and two audio representations of equal bandwidth, heights from the set or the
// representation.
const std::string kLadder =
    "<MPD type=\"static\" mediaPresentationDuration=\"PT2S\"><Period>"
    "<AdaptationSet mimeType=\"video/mp4\" height=\"720\">"
    "<Representation id=\"v720\" bandwidth=\"500\"><BaseURL>v720.mp4</BaseURL></Representation>"
    "<Representation id=\"v1080\" bandwidth=\"500\" height=\"1080\" width=\"1920\"><BaseURL>v1080.mp4</BaseURL></Representation>"
    "</AdaptationSet>"
    "<AdaptationSet codecs=\"mp4a.40.2\">"
    "<Representation id=\"en\" bandwidth=\"128\"><BaseURL>en.mp4</BaseURL></Representation>"
    "<Representation id=\"de\" bandwidth=\"128\"><BaseURL>de.mp4</BaseURL></Representation>"
    "</AdaptationSet>"
    "<AdaptationSet contentType=\"text\"><Representation id=\"sub\" bandwidth=\"9999\"/></AdaptationSet>"
    "</Period></MPD>";

struct SelectionCase {
  const char* name;
  records::VariantSelection selection;
  const char* video;
};
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

class DashSelection : public ::testing::TestWithParam<SelectionCase> {};

// The plan puts video first and audio second, and the text set adds no track although its
// bandwidth is the highest. The audio set has no content type and is recognised from its codecs.
// Both audio representations have bandwidth 128, so the earlier, "en", wins, the reverse of the
// rule for video under Best. Its URL ends in .mp4 yet the extension is m4a, so the extension does
// not simply follow the URL.
TEST_P(DashSelection, ChoosesTheVideoAndTheEarlierOfEqualAudio) {
  const auto got = plan(kLadder, GetParam().selection);
  ASSERT_TRUE(got.has_value()) << records::debug_text(got.error());
  ASSERT_EQ(got->tracks.size(), 2u);
  EXPECT_EQ(got->tracks[0].label, GetParam().video);
  EXPECT_EQ(got->tracks[0].extension, "mp4");
  EXPECT_EQ(got->tracks[1].label, "en");
  EXPECT_EQ(got->tracks[1].extension, "m4a");
  EXPECT_EQ(got->kind, ManifestKind::Dash);
  EXPECT_EQ(got->base_name, "show");
}

// Both videos have bandwidth 500, so these cases rest on the tie rules and on height. Best takes
// the later one, v1080. A limit of 720 leaves only v720, whose height comes from its set. A limit
// of 100 leaves none, and the choice falls back to v720, the lowest. The index counts from 0, so 1
// is the second video.
const SelectionCase kSelectionCases[] = {
    {"BestTakesTheLaterOfEqual", vs::Best{}, "v1080"},
    {"MaxHeightThroughTheAdaptationSet", vs::MaxHeight{720}, "v720"},
    {"MaxHeightBelowAllTakesTheFirstLowest", vs::MaxHeight{100}, "v720"},
    {"Index", vs::Index{1}, "v1080"},
};
INSTANTIATE_TEST_SUITE_P(Selections, DashSelection, ::testing::ValuesIn(kSelectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The ladder holds two videos, two audio representations and one text; the message counts 2
// available, so an index reaches the videos only.
TEST(DashSelection, AMissingIndexIsRefused) {
  EXPECT_EQ(plan(kLadder, vs::Index{5}).error(), EngineError::dash("representation 5 does not exist (2 available)"));
}

// With no id to use, the label falls back to the kind of track. The second set states no type of
// its own, so the mimeType on its representation is what makes it audio.
TEST(DashSelection, RepresentationsWithoutIdAreLabelledByTheirTrack) {
  const auto got = plan(
      "<MPD type=\"static\"><Period><AdaptationSet contentType=\"video\"><Representation><BaseURL>v.mp4</BaseURL>"
      "</Representation></AdaptationSet><AdaptationSet><Representation mimeType=\"audio/mp4\"><BaseURL>a.mp4</BaseURL>"
      "</Representation></AdaptationSet></Period></MPD>");
  ASSERT_TRUE(got.has_value()) << records::debug_text(got.error());
  EXPECT_EQ(got->tracks[0].label, "video");
  EXPECT_EQ(got->tracks[1].label, "audio");
}

// Rows come in document order, and the audio and text representations are left out. The first has
// no width but takes height 720 from its set; the second has its own 1920 by 1080. Each row
// carries the manifest's address and not that of its media file, so the URL alone does not tell
// the variants apart.
TEST(DashProbe, ListsTheVideoRepresentationsWithTheManifestUrl) {
  const auto rows = parse_mpd(kLadder, kManifestUrl);
  ASSERT_TRUE(rows.has_value()) << records::debug_text(rows.error());
  const std::vector<StreamVariant> expected{{500, std::nullopt, 720, kManifestUrl.href()},
                                            {500, 1920, 1080, kManifestUrl.href()}};
  EXPECT_EQ(*rows, expected);
}

// The two entry points differ on purpose-built audio manifests: the planner accepts one and gives
// a single m4a track, while the probe, which lists video variants, has nothing to list and returns
// an error.
TEST(DashProbe, AudioOnlyDownloadsOneTrackButIsNoProbeResult) {
  const std::string audio_only =
      "<MPD type=\"static\"><Period><AdaptationSet contentType=\"audio\"><Representation id=\"a\" bandwidth=\"1\">"
      "<BaseURL>a.mp4</BaseURL></Representation></AdaptationSet></Period></MPD>";
  const auto got = plan(audio_only);
  ASSERT_TRUE(got.has_value()) << records::debug_text(got.error());
  ASSERT_EQ(got->tracks.size(), 1u);
  EXPECT_EQ(got->tracks[0].extension, "m4a");
  EXPECT_EQ(parse_mpd(audio_only, kManifestUrl).error(),
            EngineError::unsupported("DASH manifest without video representations"));
}

class DashRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Each file shows one manifest the engine does not download, and why.
TEST_P(DashRefusal, FailsWithTheReason) {
  const auto got = plan(test::fixture_text(std::string("dash/refused/") + GetParam().file));
  ASSERT_FALSE(got.has_value());
  // Comparing the whole error checks its kind as well as its text, so a dash error and an
  // unsupported one with the same words would not be equal.
  EXPECT_EQ(got.error(), GetParam().error);
}

// A row needs a file of the same name in dash/refused. The kind of error matters: a manifest with
// no period is a dash error, for instance, while one with two periods is unsupported.
const RefusalCase kRefusalCases[] = {
    {"bad_base_url.mpd", EngineError::dash("bad BaseURL: invalid domain character")},
    {"duration_template_without_period_duration.mpd",
     EngineError::dash("SegmentTemplate@duration without a period duration")},
    {"dynamic.mpd", EngineError::unsupported("live DASH streams")},
    {"empty_segment_list.mpd", EngineError::dash("empty SegmentList")},
    {"no_period.mpd", EngineError::dash("manifest has no period")},
    {"open_ended_timeline_without_duration.mpd", EngineError::dash("open-ended SegmentTimeline without a duration")},
    {"protected_audio.mpd", EngineError::unsupported("DRM-protected DASH (ContentProtection)")},
    {"protected_video_representation.mpd", EngineError::unsupported("DRM-protected DASH (ContentProtection)")},
    {"sub_number_template.mpd", EngineError::unsupported("DASH template identifier $SubNumber$")},
    {"subtitles_only.mpd", EngineError::unsupported("DASH manifest without audio or video representations")},
    {"template_without_duration.mpd", EngineError::unsupported("SegmentTemplate without @duration or SegmentTimeline")},
    {"timeline_of_200001_segments.mpd", EngineError::unsupported("more than 200000 segments")},
    {"two_periods.mpd", EngineError::unsupported("multi-period DASH manifests")},
    {"zero_duration_timeline_entry.mpd", EngineError::dash("SegmentTimeline entry with zero duration")},
};
INSTANTIATE_TEST_SUITE_P(Files, DashRefusal, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return test::test_name(info.param.file); });

// Ties the table to the folder. A fixture added without a row, or a row whose file is gone, fails
// here, so a new refusal needs both.
TEST(DashRefusal, EveryRefusalFileIsInTheTable) {
  EXPECT_EQ(test::table_files(kRefusalCases), test::fixture_names("dash/refused"));
}

// The parameter is a file name inside dash/unreadable, and there is no table of expected errors:
// one rule holds for the whole folder.
class DashUnreadable : public ::testing::TestWithParam<std::string> {};

// Each file shows one way a text fails to be a manifest; the probe and the plan both say so.
TEST_P(DashUnreadable, IsAnInvalidMpd) {
  const std::string text = test::fixture_text("dash/unreadable/" + GetParam());
  const auto probed = parse_mpd(text, kManifestUrl);
  ASSERT_FALSE(probed.has_value());
  // The pointer is null when the error is of another kind, so the assertion has to stop the test
  // before the message is read.
  const auto* dash = probed.error().get<records::engine_error::Dash>();
  ASSERT_NE(dash, nullptr) << records::debug_text(probed.error());
  EXPECT_TRUE(dash->message.starts_with("invalid MPD: ")) << dash->message;
  // Reading alone must already fail, which shows that the refusal comes from the text and not from
  // the later choice of representations.
  EXPECT_FALSE(read_mpd(text).has_value());
}

// The cases come from listing the folder, so a new file there gets its own test without a change
// to this code.
INSTANTIATE_TEST_SUITE_P(Files, DashUnreadable, ::testing::ValuesIn(test::fixture_names("dash/unreadable")),
                         [](const auto& info) { return test::test_name(info.param); });

}  // namespace
}  // namespace nuvex::engine::media

namespace nuvex::engine::media {
namespace {

// Segment URLs that share their folder are resolved once per folder; every one must still equal
// what the URL parser makes of it alone.
TEST(DashSegmentUrls, EqualTheParsersResolutionOfEachUrl) {
  // The patterns vary what could make a shared folder wrong: climbing with "..", a path from the
  // root, a space to be escaped, dots in the middle, a query, a percent escape, a bare ".." with
  // no file name, and another host. $Time$ and $RepresentationID$ each appear in one as well.
  const char* patterns[] = {
      "$RepresentationID$/seg-$Number%05d$.m4s", "../up/$Number$.m4s", "/root/$Time$.m4s", "seg $Number$.m4s",
      "a/b/../c/$Number$", "$Number$", "seg$Number$.m4s?token=1", "x/%7e$Number$.m4s", "..", "https://other.example/v/$Number$.m4s",
  };
  for (const char* media : patterns) {
    const std::string text = std::string(R"(<MPD type="static" mediaPresentationDuration="PT8S"><Period><AdaptationSet contentType="video">)") +
                             R"(<Representation id="v1" bandwidth="1"><SegmentTemplate media=")" + media +
                             R"(" duration="2" /></Representation></AdaptationSet></Period></MPD>)";
    // The base carries a query of its own. Resolving a relative path drops it, so "?k=v" must not
    // turn up in a segment's URL.
    const auto base = url::Url::parse("https://cdn.example/show/dir/manifest.mpd?k=v").value();
    auto mpd = read_mpd(text);
    ASSERT_TRUE(mpd.has_value()) << media;
    auto plan = select_dash_representations(*mpd, base, records::variant_selection::Best{});
    ASSERT_TRUE(plan.has_value()) << media << ": " << records::debug_text(plan.error());
    ASSERT_EQ(plan->tracks.size(), 1u);
    std::uint64_t number = 1;
    for (const auto& segment : plan->tracks[0].segments) {
      // Rebuilds each expected URL the slow way, expanding the template and then parsing the
      // result against the base. Numbers start at 1 and segments last 2, so the times passed for
      // the four segments of the 8 s period are 0, 2, 4 and 6; the last argument is the bandwidth
      // from the manifest.
      auto expanded = expand_dash_template(media, "v1", number, (number - 1) * 2, 1).value();
      EXPECT_EQ(segment.url, url::Url::parse(expanded, base).value().href()) << media;
      ++number;
    }
  }
}

}  // namespace
}  // namespace nuvex::engine::media
