/*
 * Checks how a probe's JSON becomes a summary with fixed keys, which page addresses get a hint,
 * how a tool's error text becomes one sentence for the user, and which JSON links become batch
 * entries. Inputs are written in the cases, so the tests need no network and share no changing
 * state. Most summaries are compared as written text, which makes key order and explicit nulls
 * part of what is tested.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-core/capture/batch_item.hpp"
#include "nuvex-core/capture/probe_summary.hpp"
#include "nuvex-core/capture/video_error_text.hpp"
#include "nuvex-core/capture/video_page_hint.hpp"

namespace nuvex::core::capture {
namespace {

// Throws on bad JSON, so a typo in a case fails the test with the text in the message and never
// reaches the dereference.
json::Value parsed(std::string_view text) {
  auto value = json::parse(text);
  if (!value) throw std::runtime_error("bad test JSON: " + std::string(text));
  return std::move(*value);
}

// The ids of the entries a probe with these choices lists, joined by ",".
std::string listed_ids(std::string_view choices) {
  // The choices go in unquoted, so a case can pass another kind of JSON than an array. The summary
  // is kept in a local because the loop walks an array inside it, which a temporary might not keep
  // alive.
  const json::Value summary = probe_summary(parsed(std::string(R"({"kind":"video","choices":)") + std::string(choices) + "}"));
  std::string ids;
  for (const json::Value& entry : *summary.find("formats")->as_array()) {
    if (!ids.empty()) ids += ",";
    // Dereferenced without a check: a choice that ends up in the list must have a string id.
    ids += *entry.find("id")->as_string();
  }
  return ids;
}

struct ListCase {
  const char* name;
  const char* choices;
  const char* ids;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class SummaryFormats : public ::testing::TestWithParam<ListCase> {};

TEST_P(SummaryFormats, ListOneEntryPerPictureAndEveryAudioChoice) {
  EXPECT_EQ(listed_ids(GetParam().choices), GetParam().ids);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, SummaryFormats,
    ::testing::Values(
        ListCase{"h264_and_vp9_of_one_picture_fold",
                 R"([{"id":"avc","height":1080,"fps":30,"hdr":false,"vcodec":"avc1"},{"id":"vp9","height":1080,"fps":30,"hdr":false,"vcodec":"vp9"}])",
                 "avc"},
        ListCase{"hdr_flags_differ", R"([{"id":"sdr","height":1080,"fps":30,"hdr":false},{"id":"hdr","height":1080,"fps":30,"hdr":true}])",
                 "sdr,hdr"},
        ListCase{"ntsc_30", R"([{"id":"a","height":720,"fps":29.97},{"id":"b","height":720,"fps":30}])", "a"},
        ListCase{"film_24", R"([{"id":"a","height":720,"fps":23.976},{"id":"b","height":720,"fps":24}])", "a"},
        ListCase{"ntsc_60", R"([{"id":"a","height":720,"fps":59.94},{"id":"b","height":720,"fps":60}])", "a"},
        ListCase{"a_half_goes_up", R"([{"id":"a","height":720,"fps":29.5},{"id":"b","height":720,"fps":30}])", "a"},
        ListCase{"below_the_half_stays", R"([{"id":"a","height":720,"fps":29.4},{"id":"b","height":720,"fps":30}])", "a,b"},
        ListCase{"every_audio_choice_stays",
                 R"([{"id":"a1","kind":"audio","estSize":5},{"id":"a2","kind":"audio","estSize":5},{"id":"v","height":360}])",
                 "a1,a2,v"},
        ListCase{"no_choices", R"("none")", ""}));

TEST(ProbeSummary, CopiesThePagesFactsAndWritesItsKeysInByteOrder) {
  // The input mixes plain values with odd ones: the container webm does not change a video's mp4,
  // a2's numeric audioFormat gives mp3, and a2 without a label gets "Video" although its kind is
  // audio.
  const json::Value probe = parsed(R"({"kind":"video","title":"Talk","thumbnail":"https://i.test/t.jpg","duration":61.5,
      "uploader":"Ada","channel":"Chan","extractor":"youtube","choices":[
      {"id":"v1","kind":"video","label":"1080p","subLabel":"about 300 MB","height":1080,"fps":30,"estSize":300,"container":"webm"},
      {"id":"a1","kind":"audio","label":"Audio","audioFormat":"opus"},{"id":"a2","kind":"audio","audioFormat":7}]})");
  // Some names change on the way: subLabel becomes note, estSize becomes size and extractor
  // becomes site. A missing value is written as null, not left out.
  EXPECT_EQ(json::to_text(probe_summary(probe)),
            R"({"duration":61.5,"formats":[)"
            R"({"ext":"mp4","fps":30,"height":1080,"id":"v1","kind":"video","label":"1080p","note":"about 300 MB","size":300},)"
            R"({"ext":"opus","fps":null,"height":null,"id":"a1","kind":"audio","label":"Audio","note":null,"size":null},)"
            R"({"ext":"mp3","fps":null,"height":null,"id":"a2","kind":"audio","label":"Video","note":null,"size":null}],)"
            R"("ok":true,"site":"youtube","thumbnail":"https://i.test/t.jpg","title":"Talk","uploader":"Ada"})");
}

// The presence of the uploader key decides, not its value: an explicit null is copied and the
// channel is ignored.
TEST(ProbeSummary, TakesTheChannelOnlyWithoutAnUploaderKey) {
  // The found value lies inside a temporary summary, so it must be turned into text within this
  // same expression.
  const auto uploader = [](std::string_view probe) { return json::to_text(*probe_summary(parsed(probe)).find("uploader")); };
  EXPECT_EQ(uploader(R"({"channel":"Chan"})"), R"("Chan")");
  EXPECT_EQ(uploader(R"({"uploader":null,"channel":"Chan"})"), "null");
  EXPECT_EQ(uploader(R"({"uploader":5,"channel":"Chan"})"), "5") << "copied whatever its kind";
  EXPECT_EQ(uploader("{}"), "null");
}

TEST(ProbeSummary, APlaylistOrAnOddValueHasNoFormats) {
  EXPECT_EQ(json::to_text(probe_summary(parsed(R"({"kind":"playlist","title":"List","entries":[{"url":"https://v.test/1"}]})"))),
            R"({"duration":null,"formats":[],"ok":true,"site":null,"thumbnail":null,"title":"List","uploader":null})");
  const std::string empty = R"({"duration":null,"formats":[],"ok":true,"site":null,"thumbnail":null,"title":null,"uploader":null})";
  // ok stays true even for input that is no object; only the facts become null.
  for (const char* odd : {"null", "[1,2]", R"("video")", "3"}) EXPECT_EQ(json::to_text(probe_summary(parsed(odd))), empty) << odd;
}

TEST(ChoiceSummary, AValueThatIsNoObjectGivesTheDefaults) {
  const std::string defaults =
      R"({"ext":"mp4","fps":null,"height":null,"id":null,"kind":"video","label":"Video","note":null,"size":null})";
  for (const char* odd : {"null", R"("1080p")", "[1]"}) EXPECT_EQ(json::to_text(choice_summary(parsed(odd))), defaults) << odd;
  // A video's extension is mp4 whatever its container or audio format; a kind of another JSON kind is "video".
  EXPECT_EQ(json::to_text(*choice_summary(parsed(R"({"kind":"video","container":"mkv","audioFormat":"flac"})")).find("ext")), R"("mp4")");
  EXPECT_EQ(json::to_text(*choice_summary(parsed(R"({"kind":["audio"],"audioFormat":"flac"})")).find("ext")), R"("mp4")");
}

struct HintCase {
  const char* page;
  std::optional<std::string_view> hint;
};
void PrintTo(const HintCase& c, std::ostream* os) { *os << c.page; }

class PageHint : public ::testing::TestWithParam<HintCase> {};

TEST_P(PageHint, OnlyPagesThatListPostsGetOne) { EXPECT_EQ(video_page_hint(GetParam().page), GetParam().hint); }

INSTANTIATE_TEST_SUITE_P(
    Pages, PageHint,
    ::testing::Values(HintCase{"https://www.linkedin.com/", kLinkedInPageHint},
                      HintCase{"https://linkedin.com", kLinkedInPageHint},
                      HintCase{"https://www.linkedin.com/in/ada-lovelace/", kLinkedInPageHint},
                      HintCase{"https://www.linkedin.com/company/vandu/posts/", kLinkedInPageHint},
                      HintCase{"https://m.linkedin.com//feed/", kLinkedInPageHint},
                      HintCase{"https://de.linkedin.com/jobs", kLinkedInPageHint},
                      HintCase{"https://www.linkedin.com/posts/ada_talk-activity-7", std::nullopt},
                      HintCase{"https://www.linkedin.com/feed/update/urn:li:activity:7/", std::nullopt},
                      HintCase{"https://notlinkedin.com/", std::nullopt},
                      HintCase{"https://www.instagram.com/ada/", kInstagramPageHint},
                      HintCase{"https://www.instagram.com/", kInstagramPageHint},
                      HintCase{"https://www.instagram.com/ada/reels-archive/", kInstagramPageHint},
                      HintCase{"https://www.instagram.com/p/Cx1/", std::nullopt},
                      HintCase{"https://www.instagram.com/ada/reel/Cx1/", std::nullopt},
                      HintCase{"https://instagram.com/reels/Cx1", std::nullopt},
                      HintCase{"https://www.instagram.com/stories/ada/1/", std::nullopt},
                      HintCase{"https://m.instagram.com/tv/Cx1", std::nullopt},
                      HintCase{"https://www.youtube.com/", std::nullopt},
                      HintCase{"not an address", std::nullopt},
                      HintCase{"mailto:ada@linkedin.com", std::nullopt}));

TEST(PageHint, TheTextsHaveTheirExactBytes) {
  // Sizes are bytes, not characters, and a reworded hint needs a new number here.
  EXPECT_EQ(kLinkedInPageHint.size(), 131U);
  EXPECT_EQ(kInstagramPageHint.size(), 84U);
  // Spelled as UTF-8 escapes, so the check does not depend on this source's encoding: each middle
  // dot is two bytes (C2 B7), the angle mark three (E2 80 BA).
  EXPECT_NE(kLinkedInPageHint.find("(\xC2\xB7\xC2\xB7\xC2\xB7 \xE2\x80\xBA Copy link to post)"), std::string_view::npos);
}

struct ErrorCase {
  const char* name;
  std::string error;
  std::string shown;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kSignIn = "The site wants you to sign in to show this video. Sign in in your browser and try again.";
constexpr const char* kNotAPage =
    "This page doesn't show a single video Vandu can read. Point at the video in a post, or open the video's own page.";
constexpr const char* kPrivate = "This video is private or not available.";
constexpr const char* kChanged =
    "Vandu couldn't find the video on this page (the site may have changed; Vandu updates its video tool by itself).";

class ErrorText : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorText, TheFirstMatchingClassGivesTheText) { EXPECT_EQ(video_error_text(GetParam().error), GetParam().shown); }

// Some rows fit two classes and fix the order: text about cookies is returned whole, only trimmed,
// although it also says sign in, and a login word beats an unsupported URL. Text that fits no
// class keeps its first line, cut at a comma or semicolon and then at 160 characters, with a full
// stop added: 200 letters before a comma give 160. If nothing is left before the comma, only the
// full stop remains.
INSTANTIATE_TEST_SUITE_P(
    Classes, ErrorText,
    ::testing::Values(
        ErrorCase{"cookies_as_they_are", "  ERROR: could not copy the cookie database. Couldn't read the cookies; sign in helps \n",
                  "ERROR: could not copy the cookie database. Couldn't read the cookies; sign in helps"},
        ErrorCase{"bot_check_is_sign_in", "ERROR: [youtube] abc: Sign in to confirm you're not a bot", kSignIn},
        ErrorCase{"login_wall_address", "redirected to https://site.test/login?next=/v", kSignIn},
        ErrorCase{"sign_in_before_unsupported", "ERROR: Unsupported URL: https://x.test/ (login required)", kSignIn},
        ErrorCase{"unsupported_url", "ERROR: UNSUPPORTED URL: https://x.test/home", kNotAPage},
        ErrorCase{"private_video", "ERROR: [vimeo] 1: This is a private video", kPrivate},
        ErrorCase{"removed", "ERROR: This video has been removed by the uploader", kPrivate},
        ErrorCase{"unable_to_extract", "ERROR: [generic] Unable to extract video data", kChanged},
        ErrorCase{"unable_to_download", "ERROR: Unable to download webpage: HTTP Error 500", kChanged},
        ErrorCase{"first_line_without_the_plea",
                  "ERROR: [site] 42: no video formats found, ... please report this issue on the tracker.\nTraceback:\n  line 2",
                  "Vandu couldn't read this page: ERROR: [site] 42: no video formats found."},
        ErrorCase{"cut_at_a_semicolon", "network is unreachable; retried 3 times", "Vandu couldn't read this page: network is unreachable."},
        ErrorCase{"a_long_line_keeps_160_characters", std::string(200, 'e') + ", done",
                  "Vandu couldn't read this page: " + std::string(160, 'e') + "."},
        ErrorCase{"nothing_left", " ,. \nsecond line", "Vandu couldn't read this page: ."},
        ErrorCase{"the_build_without_tools", "not available in this build",
                  "Vandu couldn't read this page: not available in this build."}));

// 170 accented letters take 340 bytes. A limit of 160 characters keeps 320 of them; a limit of 160
// bytes would keep only 80 letters.
TEST(ErrorText, CountsCharactersNotBytes) {
  std::string accents;
  for (int i = 0; i < 170; ++i) accents += "\xC3\xA9";  // é
  EXPECT_EQ(video_error_text(accents), "Vandu couldn't read this page: " + accents.substr(0, 320) + ".");
}

TEST(BatchItem, ReadsALinkOnlyWithAnAddress) {
  auto full = batch_item_from_json(parsed(
      R"({"url":"https://x.test/a.zip","filename":"a.zip","fileSize":12,"mime":"application/zip","referrer":"https://x.test/","text":"A","extra":1})"));
  // ASSERT, not EXPECT, because the next line dereferences the result.
  ASSERT_TRUE(full);
  // The fifth value is empty in both expected entries, as no key in the inputs fills it; the
  // unknown key extra is ignored.
  EXPECT_EQ(*full, (BatchEntry{"https://x.test/a.zip", "a.zip", 12, "application/zip", "", "https://x.test/", "A"}));
  auto odd = batch_item_from_json(parsed(R"({"url":"https://x.test/b","filename":3,"fileSize":-1,"mime":null,"text":1.5})"));
  ASSERT_TRUE(odd);
  // A wrong kind or a negative size does not reject the link: the filename falls back to an empty
  // string, the optional fields to nullopt.
  EXPECT_EQ(*odd, (BatchEntry{"https://x.test/b", "", std::nullopt, std::nullopt, "", std::nullopt, std::nullopt}));
  // Only a string url inside an object makes an entry; a bare address string is refused too.
  for (const char* none : {R"({"filename":"a"})", R"({"url":5})", R"("https://x.test/")", "null"}) {
    EXPECT_FALSE(batch_item_from_json(parsed(none))) << none;
  }
}

}  // namespace
}  // namespace nuvex::core::capture
