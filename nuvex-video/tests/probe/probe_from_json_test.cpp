/*
 * Checks single rules of probe_from_ytdlp_json, each with a dump small enough to read at a glance.
 * A row of the table gives a dump, a path and the expected JSON. The test converts the dump,
 * writes the probe back to a JSON value, picks the place at the path with field_text and compares
 * texts. Written keys such as webpageUrl are thereby checked together with the values behind them.
 * A separate test at the end covers texts that do not read and have to come back as Json errors.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "nuvex-base/json/records.hpp"
#include "nuvex-video/probe/probe_from_json.hpp"
#include "probe_fields.hpp"

namespace nuvex::video::probe {
namespace {

using testing::field_text;
using testing::same_order;

// One small hand-written dump, a place in the written probe and what stands there.
struct ProbeCase {
  // Becomes the last part of the test's name, so it may hold letters, digits and underscores only
  // and must not occur twice in the table. GoogleTest refuses the suite otherwise.
  const char* name;
  // What a dump leaves out is part of the case. With vcodec "none" and no acodec the stream is
  // audio, with acodec "none" and no vcodec it is video, and with both "none" it is other. With
  // neither given the extension helps: mp4 is muxed, m4a is audio.
  std::string dump;
  // "formats.0.kind" goes to the first stream and its kind. An empty path takes the whole probe,
  // which also shows that no unexpected key was written. A path that leads nowhere gives
  // "<missing>", which differs from a field that is there and null.
  const char* path;
  // A string needs its own quotes here, as in "\"video\"", while null, true, numbers and [] stand
  // bare.
  std::string expected;  // JSON, compared whatever its key order
  // GoogleTest finds this function through the type of its argument and prints the name for a row,
  // in place of its raw contents.
  friend void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }
};

// Holds no state. It exists to tie the test body below to the table, which gives one test per row.
class ProbeBuilding : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeBuilding, GivesTheField) {
  // A reference is enough, since GoogleTest keeps the parameter for as long as the test runs.
  const ProbeCase& c = GetParam();
  auto probe = probe_from_ytdlp_json(c.dump);
  // Each dump in the table has to convert, even an empty object. Dumps that must fail belong in
  // the test at the end.
  ASSERT_TRUE(probe) << probe.error().message();
  // Going through the writer lets a path reach any field by its written name, without code for
  // each record type.
  auto value = json::write_value(*probe);
  ASSERT_TRUE(value);
  // Both sides are text from the same writer, because same_order parses the expectation and writes
  // it again, so spacing and key order in the table do not matter. The order of array elements
  // still does. On a mismatch the whole probe is printed, as the field alone seldom tells which
  // rule went wrong.
  EXPECT_EQ(field_text(*value, c.path), same_order(c.expected)) << json::to_text(*value);
}

// A video of one stream with the given keys.
std::string one_stream(const std::string& keys) { return R"({"id":"v","formats":[{)" + keys + "}]}"; }

// Numbers are cleaned by field: height 719.5 is rounded to 720, language_preference -1.7 is cut to
// -1, width -5 and filesize 0 become null, and asr 5e12 stops at the 32-bit maximum 4294967295.
// Between thumbnails, preference counts before width and a tie goes to the later one, so "b" wins
// over "c" with width 900. A chapter without an end runs to the duration, 10 to 60, and is dropped
// when that leaves no length. Subtitles without an address and the chat tracks are left out. The
// lambda at the end names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Dumps, ProbeBuilding,
    ::testing::Values(
        ProbeCase{"empty_playlist", R"({"_type":"playlist","id":"p","entries":[]})", "", R"({"kind":"playlist","id":"p",)"
                  R"("title":null,"uploader":null,"webpageUrl":null,"extractor":null,"entries":[]})"},
        ProbeCase{"playlist_type_in_another_case_is_a_video", R"({"_type":"Playlist","entries":[]})", "kind", R"("video")"},
        ProbeCase{"multi_video_is_a_playlist", R"({"_type":"multi_video","channel":"C","original_url":"o"})", "",
                  R"({"kind":"playlist","id":null,"title":null,"uploader":"C","webpageUrl":"o","extractor":null,"entries":[]})"},
        ProbeCase{"entry_with_only_original_url", R"({"_type":"playlist","entries":[{"original_url":"https://o.test/1"},{"id":"x"}]})",
                  "entries", R"([{"id":null,"url":"https://o.test/1","title":null,"duration":null,"thumbnail":null,"uploader":null}])"},
        ProbeCase{"entry_thumbnail_is_the_last_ones_else_its_own",
                  R"({"_type":"playlist","entries":[{"url":"a","thumbnail":"t","thumbnails":[{"url":"first"},{"url":"last"}]},)"
                  R"({"url":"b","thumbnail":"t","thumbnails":[{"url":"first"},{"width":9}]}]})",
                  "entries", R"([{"id":null,"url":"a","title":null,"duration":null,"thumbnail":"last","uploader":null},)"
                             R"({"id":null,"url":"b","title":null,"duration":null,"thumbnail":"t","uploader":null}])"},
        ProbeCase{"title_from_fulltitle", R"({"id":"abc","fulltitle":"Full"})", "title", R"("Full")"},
        ProbeCase{"title_from_the_id", R"({"id":"abc"})", "title", R"("abc")"},
        ProbeCase{"title_and_id_empty", R"({})", "title", R"("")"},
        ProbeCase{"artists_trimmed_and_joined", R"({"artists":["  ","A ","B"]})", "artist", R"("A, B")"},
        ProbeCase{"blank_artists_give_none", R"({"artists":[""," "]})", "artist", "null"},
        ProbeCase{"creators_trimmed_and_joined", R"({"creators":["\u3000X"," Y"]})", "creator", R"("X, Y")"},
        ProbeCase{"artist_wins_over_artists", R"({"artist":" as read ","artists":["B"]})", "artist", R"(" as read ")"},
        ProbeCase{"thumbnail_tie_goes_to_the_later",
                  R"({"thumbnails":[{"url":"a","preference":1,"width":5},{"url":"b","preference":1,"width":5},{"url":"c","width":900}]})",
                  "thumbnail", R"("b")"},
        ProbeCase{"thumbnail_without_url_is_never_chosen", R"({"thumbnails":[{"url":"a"},{"preference":10,"width":900}]})",
                  "thumbnail", R"("a")"},
        ProbeCase{"thumbnail_key_wins", R"({"thumbnail":"own","thumbnails":[{"url":"a","preference":10}]})", "thumbnail", R"("own")"},
        ProbeCase{"no_video_codec_and_no_audio_codec_given_is_audio", one_stream(R"("vcodec":"none","url":"u")"), "formats.0.kind",
                  R"("audio")"},
        ProbeCase{"no_audio_codec_and_no_video_codec_given_is_video", one_stream(R"("acodec":"none","url":"u")"), "formats.0.kind",
                  R"("video")"},
        ProbeCase{"no_codecs_mp4_is_muxed", one_stream(R"("ext":"mp4","url":"u")"), "formats.0.kind", R"("muxed")"},
        ProbeCase{"no_codecs_m4a_is_audio", one_stream(R"("ext":"m4a","url":"u")"), "formats.0.kind", R"("audio")"},
        ProbeCase{"both_codecs_none_is_other", one_stream(R"("vcodec":"none","acodec":"none","url":"u")"), "formats.0.kind",
                  R"("other")"},
        ProbeCase{"video_codec_with_audio_ext_none_is_video", one_stream(R"("vcodec":"vp9","audio_ext":"none","url":"u")"),
                  "formats.0.kind", R"("video")"},
        ProbeCase{"video_codec_said_audio_only", one_stream(R"("vcodec":"x","resolution":"audio only","url":"u")"), "formats.0.kind",
                  R"("audio")"},
        ProbeCase{"mhtml_is_other_and_unusable", one_stream(R"("ext":"mhtml","vcodec":"none","acodec":"none","url":"u")"),
                  "formats.0", R"({"formatId":"","ext":"mhtml","kind":"other","vcodec":null,"acodec":null,"width":null,)"
                  R"("height":null,"fps":null,"tbr":null,"vbr":null,"abr":null,"asr":null,"audioChannels":null,"filesize":null,)"
                  R"("filesizeApprox":null,"protocol":"https","url":"u","httpHeaders":{},"dynamicRange":null,"language":null,)"
                  R"("languagePreference":null,"formatNote":null,"container":null,"hasDrm":false,"fragmented":false,)"
                  R"("httpChunkSize":null,"cookies":null,"usable":false})"},
        ProbeCase{"m3u8_before_the_query_is_fragmented_hls", one_stream(R"("url":"https://h.test/a.m3u8?x=1.mp4")"), "formats.0",
                  R"({"formatId":"","ext":"","kind":"muxed","vcodec":null,"acodec":null,"width":null,)"
                  R"("height":null,"fps":null,"tbr":null,"vbr":null,"abr":null,"asr":null,"audioChannels":null,"filesize":null,)"
                  R"("filesizeApprox":null,"protocol":"m3u8_native","url":"https://h.test/a.m3u8?x=1.mp4","httpHeaders":{},)"
                  R"("dynamicRange":null,"language":null,"languagePreference":null,"formatNote":null,"container":null,)"
                  R"("hasDrm":false,"fragmented":true,"httpChunkSize":null,"cookies":null,"usable":true})"},
        ProbeCase{"plain_http_file", one_stream(R"("url":"http://h.test/a.mp4")"), "formats.0.fragmented", "false"},
        ProbeCase{"plain_http_file_protocol", one_stream(R"("url":"http://h.test/a.mp4")"), "formats.0.protocol", R"("http")"},
        ProbeCase{"plain_http_file_with_fragments", one_stream(R"("url":"http://h.test/a.mp4","fragments":[])"),
                  "formats.0.fragmented", "true"},
        ProbeCase{"another_scheme_is_guessed_https", one_stream(R"("url":"ftp://h.test/a.mp4")"), "formats.0.protocol", R"("https")"},
        ProbeCase{"the_schemes_case_counts", one_stream(R"("url":"HTTP://h.test/a.mp4")"), "formats.0.protocol", R"("https")"},
        ProbeCase{"numbers_cleaned",
                  one_stream(R"("width":-5,"height":719.5,"filesize":0,"filesize_approx":1e30,"fps":0,"tbr":2.5,"language_preference":-1.7,)"
                             R"("asr":5e12,"downloader_options":{"http_chunk_size":10485760.4})"),
                  "formats.0",
                  R"({"formatId":"","ext":"","kind":"muxed","vcodec":null,"acodec":null,"width":null,)"
                  R"("height":720,"fps":null,"tbr":2.5,"vbr":null,"abr":null,"asr":4294967295,"audioChannels":null,"filesize":null,)"
                  R"("filesizeApprox":18446744073709551615,"protocol":"https","url":null,"httpHeaders":{},)"
                  R"("dynamicRange":null,"language":null,"languagePreference":-1,"formatNote":null,"container":null,)"
                  R"("hasDrm":false,"fragmented":false,"httpChunkSize":10485760,"cookies":null,"usable":false})"},
        ProbeCase{"protected_stream_is_unusable", one_stream(R"("has_drm":true,"vcodec":"avc1","acodec":"none","url":"u")"),
                  "formats.0.usable", "false"},
        ProbeCase{"only_protected_streams_mark_the_video", one_stream(R"("has_drm":true,"vcodec":"avc1","acodec":"none","url":"u")"),
                  "hasDrm", "true"},
        ProbeCase{"a_clear_stream_beside_protected_ones",
                  R"({"formats":[{"has_drm":true,"ext":"mp4","url":"u"},{"ext":"mp4","url":"v"},{"ext":"jpg","has_drm":true}]})",
                  "hasDrm", "false"},
        ProbeCase{"a_manifest_address_makes_a_stream_usable", one_stream(R"("ext":"mp4","manifest_url":"m")"), "formats.0.usable",
                  "true"},
        ProbeCase{"top_level_address_without_formats", R"({"url":"http://h.test/f.webm","ext":"webm","http_headers":{"A":"1"}})",
                  "formats", R"([{"formatId":"0","ext":"webm","kind":"muxed","vcodec":null,"acodec":null,"width":null,)"
                  R"("height":null,"fps":null,"tbr":null,"vbr":null,"abr":null,"asr":null,"audioChannels":null,"filesize":null,)"
                  R"("filesizeApprox":null,"protocol":"http","url":"http://h.test/f.webm","httpHeaders":{"A":"1"},)"
                  R"("dynamicRange":null,"language":null,"languagePreference":null,"formatNote":null,"container":null,)"
                  R"("hasDrm":false,"fragmented":false,"httpChunkSize":null,"cookies":null,"usable":true}])"},
        ProbeCase{"no_formats_and_no_address", R"({"id":"x"})", "formats", "[]"},
        ProbeCase{"upcoming_counts_as_live", R"({"is_live":false,"live_status":"is_upcoming"})", "isLive", "true"},
        ProbeCase{"was_live_is_not_live", R"({"live_status":"was_live"})", "isLive", "false"},
        ProbeCase{"is_live_wins", R"({"is_live":true,"live_status":"not_live"})", "isLive", "true"},
        ProbeCase{"playlist_index_zero_is_none", R"({"playlist_index":0})", "playlistIndex", "null"},
        ProbeCase{"playlist_index_rounded", R"({"playlist_index":2.5})", "playlistIndex", "3"},
        ProbeCase{"open_chapter_past_a_short_video", R"({"duration":5,"chapters":[{"start_time":10,"title":"Late"}]})", "chapters", "[]"},
        ProbeCase{"open_chapter_ends_with_the_video", R"({"duration":60,"chapters":[{"start_time":10,"title":"Late"},{"end_time":3}]})",
                  "chapters", R"([{"start":10.0,"end":60.0,"title":"Late"}])"},
        ProbeCase{"chapters_of_no_length_dropped", R"({"chapters":[{"start_time":4,"end_time":4},{"start_time":1,"end_time":2}]})",
                  "chapters", R"([{"start":1.0,"end":2.0,"title":""}])"},
        ProbeCase{"subtitles_in_byte_order_manual_first",
                  R"({"subtitles":{"en-US":[{"url":"b"}],"live_chat":[{"url":"c"}],"en":[{"name":"English"},{"url":"a","ext":"srt"}],)"
                  R"("fr":[{"ext":"vtt","name":"French"}]},"automatic_captions":{"de":[{"url":"d","protocol":"m3u8"}],"rechat":[{"url":"r"}]}})",
                  "subtitles", R"([{"lang":"en","name":"English","auto":false,"formats":[{"ext":"srt","url":"a","protocol":null}]},)"
                  R"({"lang":"en-US","name":null,"auto":false,"formats":[{"ext":"vtt","url":"b","protocol":null}]},)"
                  R"({"lang":"de","name":null,"auto":true,"formats":[{"ext":"vtt","url":"d","protocol":"m3u8"}]}])"}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) { return info.param.name; });

// These texts have no probe to look into, so they stand apart from the table. The kind of error
// matters as well as the failure, since callers can tell Json from a tool that failed.
TEST(ProbeBuildingFailure, ATextThatDoesNotReadIsAJsonError) {
  // In turn: nothing at all, a complete object with something after it, an array that is never
  // closed, and an object that is complete but has the key id twice. The last has to fail instead
  // of quietly taking one of the two values.
  for (const char* text : {"", "{\"id\":\"a\"} x", "[1,", "{\"id\":1,\"id\":2}"}) {
    auto probe = probe_from_ytdlp_json(text);
    // ASSERT leaves the whole test, so the texts after a failing one are not tried. The text is
    // printed to tell which one it was.
    ASSERT_FALSE(probe) << text;
    ASSERT_TRUE(probe.error().is<errors::VideoError::Json>()) << text;
    // Only the start is compared, as the rest depends on what was wrong with the text.
    EXPECT_TRUE(probe.error().message().starts_with("JSON error: ")) << probe.error().message();
  }
  // One message is pinned in full to fix how places are counted. Lines and columns start at 1: in
  // "{} x" the braces are columns 1 and 2, the space is 3 and the x is 4. The column is that of
  // the first character that does not belong, not of the space before it.
  auto trailing = probe_from_ytdlp_json("{} x");
  ASSERT_FALSE(trailing);
  EXPECT_EQ(trailing.error().message(), "JSON error: trailing characters at line 1 column 4");
}

}  // namespace
}  // namespace nuvex::video::probe
