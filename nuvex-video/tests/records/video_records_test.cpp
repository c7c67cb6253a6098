/*
 * Pins the JSON form of the video records: which inputs are accepted, the exact refusal messages
 * and the exact text written back. The tables share one parameterised body, which reads an input
 * as text or through a parsed tree and compares a single string, either ok and the rewritten
 * record or the message. Rows are built by editing the base strings at the top, so a change to a
 * record's fields touches those strings, the array lengths and the key counts in the write tests.
 * The remaining tests fill records in code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "nuvex-base/json/records.hpp"
#include "nuvex-video/records/media_info.hpp"
#include "nuvex-video/records/output_options.hpp"
#include "nuvex-video/records/probe.hpp"
#include "nuvex-video/records/request_context.hpp"
#include "testing/records/record_outcome.hpp"

namespace nuvex::video::records {
namespace {

using testing::records::read_outcome;
using testing::records::replaced;
using testing::records::ReadCase;
using testing::records::ReadTable;
using testing::records::Via;

// The object `base` with `entries` put in front of its own keys.
std::string adding(std::string_view entries, const std::string& base) { return "{" + std::string(entries) + "," + base.substr(1); }

// The keys left out here come back as null in format_out. Cases edit this string as text, which
// works because {} and "video" each occur once, so a replacement hits only the header map or the
// kind.
const std::string format_in =
    R"({"formatId":"f","ext":"mp4","kind":"video","protocol":"https","httpHeaders":{},"hasDrm":false,"fragmented":false,"usable":true})";
// The comparison is by whole string, so key order counts as well as values; it is fixed by the
// writer and does not follow the input.
const std::string format_out =
    R"(ok {"formatId":"f","ext":"mp4","kind":"video","vcodec":null,"acodec":null,"width":null,"height":null,"fps":null,)"
    R"("tbr":null,"vbr":null,"abr":null,"asr":null,"audioChannels":null,"filesize":null,"filesizeApprox":null,)"
    R"("protocol":"https","url":null,"httpHeaders":{},"dynamicRange":null,"language":null,"languagePreference":null,)"
    R"("formatNote":null,"container":null,"hasDrm":false,"fragmented":false,"httpChunkSize":null,"cookies":null,"usable":true})";

// "mp4" and "video" occur once each and can be replaced alone, while "1080p" is both id and label.
const std::string choice_in = R"({"id":"1080p","kind":"video","label":"1080p","subLabel":"","hdr":false,"container":"mp4","accelerable":true})";
// The same choice by position, in the key order of choice_out: hdr is the 8th value and container
// the 16th. Optional fields need an explicit null to keep later values in place, so all 19 are
// listed.
const std::string choice_array = R"(["1080p","video","1080p","",null,null,null,false,null,null,null,null,null,null,null,"mp4",null,null,true])";
const std::string choice_out =
    R"(ok {"id":"1080p","kind":"video","label":"1080p","subLabel":"","height":null,"width":null,"fps":null,"hdr":false,)"
    R"("dynamicRange":null,"vcodec":null,"acodec":null,"estSize":null,"videoFormatId":null,"audioFormatId":null,)"
    R"("formatId":null,"container":"mp4","audioFormat":null,"audioBitrateKbps":null,"accelerable":true})";

// With kind last, the reader meets the other fields before it knows which record they belong to,
// and must not lose them while it looks for the tag.
const std::string video_in =
    R"({"id":"v","title":"t","webpageUrl":"https://e/v","extractor":"e","isLive":false,"chapters":[],"subtitles":[],)"
    R"("formats":[],"choices":[],"hasDrm":false,"kind":"video"})";
// The tag comes first, then 17 values from id to hasDrm in the order of video_out. The nine fields
// from uploaderId to lastPlaylistIndex are left off and read as null; with 16 values the array is
// refused. The closing false] is unique, since the false of isLive is followed by a comma, so
// cases can cut or extend the end by replacing it.
const std::string video_array17 = R"(["video","v","t",null,null,null,null,null,null,"https://e/v","e",false,null,[],[],[],[],false])";
const std::string video_out =
    R"(ok {"kind":"video","id":"v","title":"t","uploader":null,"channel":null,"duration":null,"uploadDate":null,)"
    R"("description":null,"thumbnail":null,"webpageUrl":"https://e/v","extractor":"e","isLive":false,"liveStatus":null,)"
    R"("chapters":[],"subtitles":[],"formats":[],"choices":[],"hasDrm":false,"uploaderId":null,"artist":null,"album":null,)"
    R"("track":null,"creator":null,"extractorKey":null,"playlistTitle":null,"playlistIndex":null,"lastPlaylistIndex":null})";
const std::string playlist_out =
    R"(ok {"kind":"playlist","id":null,"title":"x","uploader":null,"webpageUrl":null,"extractor":null,"entries":[]})";

const std::string context_default = R"(ok {"cookies":null,"referer":null,"userAgent":null,"headers":[],"wantPlaylist":false})";

// Has no ok prefix because it is also spliced into output_default, which is built from it at
// start-up. Objects of one source file are initialised in order of definition, so this one must
// stay above.
const std::string sponsor_default = R"({"mode":"off","categories":["sponsor","selfpromo","interaction"]})";
const std::string output_default =
    R"(ok {"container":"mp4","audioFormat":"mp3","mp3BitrateKbps":320,"embedSubtitles":false,"subLangs":["en"],)"
    R"("autoSubtitles":false,"writeSubtitles":false,"embedThumbnail":true,"writeThumbnail":false,"embedMetadata":true,)"
    R"("embedChapters":true,"sponsorblock":)" + sponsor_default + R"(,"fileTemplate":"%(title)s [%(id)s].%(ext)s","outputDir":"","section":null})";

const std::string media_empty =
    R"(ok {"title":null,"thumbnail":null,"duration":null,"quality":null,"site":null,"pageUrl":null,"playlistIndex":null,"section":null})";

// Each name below holds the reader for one record type, so a table row can carry it as a plain
// value and rows for different types share the ReadCase type.
constexpr auto format = read_outcome<Format>;
constexpr auto choice = read_outcome<Choice>;
constexpr auto container = read_outcome<Container>;
constexpr auto probe = read_outcome<Probe>;
constexpr auto chapter = read_outcome<Chapter>;
constexpr auto context = read_outcome<RequestContext>;
constexpr auto sponsor = read_outcome<SponsorBlockOptions>;
constexpr auto output = read_outcome<OutputOptions>;
constexpr auto section = read_outcome<Section>;
constexpr auto media = read_outcome<MediaInfo>;

// The tables below run through this body, each under its own prefix. What follows ok is the record
// written again, so such a row checks reading and writing together.
TEST_P(ReadTable, GivesRecordOrExactMessage) {
  const auto& c = GetParam();
  EXPECT_EQ(c.read(c.input, c.via), c.expected) << c.input;
}

// Numbers are not coerced to integers. A u32 refuses 1080.0 even though it is whole, and also
// 4294967296, which is 2^32 and one past the largest u32, while languagePreference is signed and
// takes -1. A floating field does take an integer and writes it with a fraction, so 30 becomes
// 30.0. Headers come out sorted by name: b, A is written A, b. Keys match by exact case, so Kind
// is an unknown key and is skipped, as is zzz with its nested value.
INSTANTIATE_TEST_SUITE_P(
    Formats, ReadTable,
    ::testing::Values(
        ReadCase{"required_keys_only", format, Via::text, format_in, format_out},
        ReadCase{"required_keys_only", format, Via::tree, format_in, format_out},
        ReadCase{"without_headers", format, Via::tree, replaced(format_in, R"("httpHeaders":{},)", ""), "missing field `httpHeaders`"},
        ReadCase{"header_value_number", format, Via::tree, replaced(format_in, "{}", R"({"a":1})"), "invalid type: integer `1`, expected a string"},
        ReadCase{"headers_in_name_order", format, Via::tree, replaced(format_in, "{}", R"({"b":"1","A":"2"})"),
                 replaced(format_out, "{}", R"({"A":"2","b":"1"})")},
        ReadCase{"kind_muxed", format, Via::text, replaced(format_in, R"("video")", R"("muxed")"), replaced(format_out, R"("video")", R"("muxed")")},
        ReadCase{"kind_capitalised", format, Via::tree, replaced(format_in, R"("video")", R"("Video")"),
                 "unknown variant `Video`, expected one of `video`, `audio`, `muxed`, `other`"},
        ReadCase{"height_with_fraction", format, Via::tree, adding(R"("height":1080.0)", format_in), "invalid type: floating point `1080.0`, expected u32"},
        ReadCase{"height_negative", format, Via::tree, adding(R"("height":-1)", format_in), "invalid value: integer `-1`, expected u32"},
        ReadCase{"height_beyond_u32", format, Via::tree, adding(R"("height":4294967296)", format_in), "invalid value: integer `4294967296`, expected u32"},
        ReadCase{"fps_integer", format, Via::text, adding(R"("fps":30)", format_in), replaced(format_out, R"("fps":null)", R"("fps":30.0)")},
        ReadCase{"negative_language_preference", format, Via::tree, adding(R"("languagePreference":-1)", format_in),
                 replaced(format_out, R"("languagePreference":null)", R"("languagePreference":-1)")},
        ReadCase{"filesize_negative", format, Via::tree, adding(R"("filesize":-1)", format_in), "invalid value: integer `-1`, expected u64"},
        ReadCase{"unknown_keys_ignored", format, Via::text, adding(R"("Kind":"x","zzz":{"a":[1]})", format_in), format_out}));

// An array must hold exactly 19 values: 18 is refused as too short with the struct named, 20 as
// too long with a different message. container is needed even when kind is audio, and null does
// not stand in for it, whereas audioFormat may be absent or null. The kind here knows no muxed,
// which a Format accepts, so the two sets of names are separate. A boolean takes neither 0 nor
// null.
INSTANTIATE_TEST_SUITE_P(
    Choices, ReadTable,
    ::testing::Values(
        ReadCase{"required_keys_only", choice, Via::tree, choice_in, choice_out},
        ReadCase{"as_array_of_19", choice, Via::tree, choice_array, choice_out},
        ReadCase{"as_array_of_19", choice, Via::text, choice_array, choice_out},
        ReadCase{"array_of_18", choice, Via::tree, replaced(choice_array, ",true]", "]"), "invalid length 18, expected struct Choice with 19 elements"},
        ReadCase{"array_of_20", choice, Via::tree, replaced(choice_array, "true]", "true,1]"), "invalid length 20, expected fewer elements in array"},
        ReadCase{"without_container", choice, Via::tree, replaced(choice_in, R"("container":"mp4",)", ""), "missing field `container`"},
        ReadCase{"audio_without_container", choice, Via::tree,
                 replaced(replaced(choice_in, R"("container":"mp4",)", ""), R"("video")", R"("audio")"), "missing field `container`"},
        ReadCase{"container_null", choice, Via::tree, replaced(choice_in, R"("mp4")", "null"), "invalid type: null, expected string or map"},
        ReadCase{"audio_format_null", choice, Via::text, adding(R"("audioFormat":null)", choice_in), choice_out},
        ReadCase{"audio_format_m4a", choice, Via::tree, adding(R"("audioFormat":"m4a")", choice_in),
                 replaced(choice_out, R"("audioFormat":null)", R"("audioFormat":"m4a")")},
        ReadCase{"kind_muxed", choice, Via::tree, replaced(choice_in, R"("video")", R"("muxed")"),
                 "unknown variant `muxed`, expected `video` or `audio`"},
        ReadCase{"hdr_zero", choice, Via::tree, replaced(choice_in, R"("hdr":false)", R"("hdr":0)"), "invalid type: integer `0`, expected a boolean"},
        ReadCase{"hdr_null", choice, Via::tree, replaced(choice_in, R"("hdr":false)", R"("hdr":null)"), "invalid type: null, expected a boolean"}));

// A container is a string or an object with one key whose value is null; {"webm":null} reads as
// webm and is written back as the plain string. No key and two keys give the same refusal. Names
// match exactly, without folding case or trimming, so MKV and a leading blank both fail. The text
// road adds the position, here column 5, the closing quote of "MKV".
INSTANTIATE_TEST_SUITE_P(
    Containers, ReadTable,
    ::testing::Values(ReadCase{"name", container, Via::text, R"("webm")", R"(ok "webm")"},
                      ReadCase{"one_key_object", container, Via::tree, R"({"webm":null})", R"(ok "webm")"},
                      ReadCase{"one_key_object", container, Via::text, R"({"mkv":null})", R"(ok "mkv")"},
                      ReadCase{"one_key_not_null", container, Via::tree, R"({"webm":1})", "invalid type: integer `1`, expected unit"},
                      ReadCase{"two_keys", container, Via::tree, R"({"mp4":null,"mkv":null})",
                               "invalid value: map, expected map with a single key"},
                      ReadCase{"no_key", container, Via::tree, "{}", "invalid value: map, expected map with a single key"},
                      ReadCase{"upper_case", container, Via::text, R"("MKV")",
                               "unknown variant `MKV`, expected one of `mp4`, `mkv`, `webm` at line 1 column 5"},
                      ReadCase{"spaced", container, Via::tree, R"(" mp4")", "unknown variant ` mp4`, expected one of `mp4`, `mkv`, `webm`"},
                      ReadCase{"number", container, Via::tree, "3", "invalid type: integer `3`, expected string or map"}));

// kind picks the record and may stand anywhere in an object, but only once: a second one is
// reported at the colon after it, column 172. Array lengths are counted in two ways. Too few
// leaves the tag out, so cutting one of 17 values gives 16; too many counts it, so 17 values, 9
// nulls, 1 extra and the tag give 28. Nested failures surface with the inner message alone, so one
// bad format refuses the whole probe. Optional keys missing from entries and subtitles read as
// null.
INSTANTIATE_TEST_SUITE_P(
    Probes, ReadTable,
    ::testing::Values(
        ReadCase{"empty_array", probe, Via::text, "[]", "missing field `kind` at line 1 column 2"},
        ReadCase{"empty_array", probe, Via::tree, "[]", "missing field `kind`"},
        ReadCase{"without_kind", probe, Via::tree, R"({"entries":[]})", "missing field `kind`"},
        ReadCase{"playlist_kind_last", probe, Via::text, R"({"entries":[],"title":"x","kind":"playlist"})", playlist_out},
        ReadCase{"playlist_kind_between", probe, Via::tree, R"({"entries":[],"kind":"playlist","title":"x"})", playlist_out},
        ReadCase{"video_kind_last", probe, Via::text, video_in, video_out},
        ReadCase{"video_kind_last", probe, Via::tree, video_in, video_out},
        ReadCase{"kind_capitalised", probe, Via::tree, replaced(video_in, R"("video")", R"("Video")"),
                 "unknown variant `Video`, expected `video` or `playlist`"},
        ReadCase{"kind_number", probe, Via::text, R"({"kind":1})", "invalid type: integer `1`, expected variant identifier at line 1 column 9"},
        ReadCase{"kind_null", probe, Via::tree, R"({"kind":null})", "invalid type: null, expected variant identifier"},
        ReadCase{"kind_twice", probe, Via::text, replaced(video_in, "{", R"({"kind":"video",)"), "duplicate field `kind` at line 1 column 172"},
        ReadCase{"without_has_drm", probe, Via::tree, replaced(video_in, R"("hasDrm":false,)", ""), "missing field `hasDrm`"},
        ReadCase{"without_webpage_url", probe, Via::tree, replaced(video_in, R"("webpageUrl":"https://e/v",)", ""), "missing field `webpageUrl`"},
        ReadCase{"duration_integer", probe, Via::tree, adding(R"("duration":60)", video_in), replaced(video_out, R"("duration":null)", R"("duration":60.0)")},
        ReadCase{"playlist_index_fraction", probe, Via::tree, adding(R"("playlistIndex":2.0)", video_in),
                 "invalid type: floating point `2.0`, expected u32"},
        ReadCase{"last_fields_given", probe, Via::tree, adding(R"("artist":"a","lastPlaylistIndex":9)", video_in),
                 replaced(replaced(video_out, R"("artist":null)", R"("artist":"a")"), R"("lastPlaylistIndex":null)", R"("lastPlaylistIndex":9)")},
        ReadCase{"video_array_of_17", probe, Via::tree, video_array17, video_out},
        ReadCase{"video_array_of_17", probe, Via::text, video_array17, video_out},
        ReadCase{"video_array_of_16", probe, Via::tree, replaced(video_array17, ",false]", "]"),
                 "invalid length 16, expected struct variant Probe::Video with 26 elements"},
        ReadCase{"video_array_of_27", probe, Via::tree, replaced(video_array17, "false]", "false,null,null,null,null,null,null,null,null,null,1]"),
                 "invalid length 28, expected fewer elements in array"},
        ReadCase{"entry_without_url", probe, Via::tree, R"({"kind":"playlist","entries":[{"id":"a"}]})", "missing field `url`"},
        ReadCase{"entry", probe, Via::text, R"({"kind":"playlist","title":"x","entries":[{"url":"https://e/1","duration":5,"x":[]}]})",
                 replaced(playlist_out, "[]", R"([{"id":null,"url":"https://e/1","title":null,"duration":5.0,"thumbnail":null,"uploader":null}])")},
        ReadCase{"subtitle_without_name", probe, Via::tree,
                 replaced(video_in, R"("subtitles":[])", R"("subtitles":[{"lang":"en","auto":false,"formats":[{"ext":"vtt","url":"https://e/s"}]}])"),
                 replaced(video_out, R"("subtitles":[])",
                      R"("subtitles":[{"lang":"en","name":null,"auto":false,"formats":[{"ext":"vtt","url":"https://e/s","protocol":null}]}])")},
        ReadCase{"subtitle_auto_number", probe, Via::tree,
                 replaced(video_in, R"("subtitles":[])", R"("subtitles":[{"lang":"en","auto":1,"formats":[]}])"),
                 "invalid type: integer `1`, expected a boolean"},
        ReadCase{"refused_format_refuses_all", probe, Via::tree, replaced(video_in, R"("formats":[])", "\"formats\":[" + format_in + ",{}]"),
                 "missing field `formatId`"},
        ReadCase{"not_object_or_array", probe, Via::tree, R"("video")", "invalid type: string \"video\", expected internally tagged enum Probe"}));

// Chapter bounds are written as floating numbers, so 1 becomes 1.0. An empty title is accepted, an
// absent one is not.
INSTANTIATE_TEST_SUITE_P(
    Chapters, ReadTable,
    ::testing::Values(ReadCase{"integer_bounds", chapter, Via::tree, R"({"start":1,"end":2.5,"title":""})",
                               R"(ok {"start":1.0,"end":2.5,"title":""})"},
                      ReadCase{"without_title", chapter, Via::tree, R"({"start":1,"end":2.5})", "missing field `title`"},
                      ReadCase{"not_a_record", chapter, Via::tree, "1", "invalid type: integer `1`, expected struct Chapter"}));

// A text field that is blank becomes null, and blank covers Unicode spaces and the escaped tab,
// which is a tab only after JSON decoding. Other text is kept whole, so the blanks around a=1
// stay. A value of the wrong type is still refused. Leaving headers out gives an empty list, but
// null is refused. The five-value array follows the order cookies, referer, userAgent, headers,
// wantPlaylist, and its third value, a single blank, also ends as null.
INSTANTIATE_TEST_SUITE_P(
    RequestContexts, ReadTable,
    ::testing::Values(
        ReadCase{"empty_object", context, Via::tree, "{}", context_default},
        ReadCase{"blank_referer", context, Via::tree, R"({"referer":"   "})", context_default},
        ReadCase{"unicode_blank_agent", context, Via::text, "{\"userAgent\":\"\u2003\\t\u3000\",\"cookies\":\"\"}", context_default},
        ReadCase{"text_kept_untrimmed", context, Via::tree, R"({"cookies":" a=1 "})", replaced(context_default, R"("cookies":null)", R"("cookies":" a=1 ")")},
        ReadCase{"referer_number", context, Via::tree, R"({"referer":5})", "invalid type: integer `5`, expected a string"},
        ReadCase{"one_element_pair", context, Via::tree, R"({"headers":[["a"]]})", "invalid length 1, expected a tuple of size 2"},
        ReadCase{"headers_null", context, Via::tree, R"({"headers":null})", "invalid type: null, expected a sequence"},
        ReadCase{"array_of_5", context, Via::tree, R"(["c=1",null," ",[["X-A","1"]],true])",
                 R"(ok {"cookies":"c=1","referer":null,"userAgent":null,"headers":[["X-A","1"]],"wantPlaylist":true})"},
        ReadCase{"array_of_6", context, Via::tree, R"([null,null,null,[],true,1])", "invalid length 6, expected fewer elements in array"}));

// Defaults fill absent fields at the end of an array as well as in an object: ["mkv","opus"] sets
// two fields and leaves 13 at their defaults, while a sixteenth value is refused. Filling goes
// down into the nested record, so a sponsorblock with just a mode keeps its three categories. Null
// is not the same as absent: container, categories and outputDir refuse it. Section bounds keep
// their own rule, so "1:00" is written as 60.0 and "x" gives the bound message.
INSTANTIATE_TEST_SUITE_P(
    OutputOptionsForms, ReadTable,
    ::testing::Values(
        ReadCase{"sponsor_default", sponsor, Via::tree, "{}", "ok " + sponsor_default},
        ReadCase{"sponsor_mode_only", sponsor, Via::text, R"({"mode":"remove"})", "ok " + replaced(sponsor_default, "off", "remove")},
        ReadCase{"sponsor_array_of_1", sponsor, Via::tree, R"(["mark"])", "ok " + replaced(sponsor_default, "off", "mark")},
        ReadCase{"sponsor_array_of_3", sponsor, Via::tree, R"(["mark",[],1])", "invalid length 3, expected fewer elements in array"},
        ReadCase{"sponsor_categories_null", sponsor, Via::tree, R"({"categories":null})", "invalid type: null, expected a sequence"},
        ReadCase{"sponsor_not_record", sponsor, Via::tree, R"("x")", "invalid type: string \"x\", expected struct SponsorBlockOptions"},
        ReadCase{"empty_object", output, Via::tree, "{}", output_default},
        ReadCase{"empty_array", output, Via::tree, "[]", output_default},
        ReadCase{"short_array", output, Via::tree, R"(["mkv","opus"])",
                 replaced(replaced(output_default, R"("mp4")", R"("mkv")"), R"("mp3")", R"("opus")")},
        ReadCase{"nested_sponsor_completed", output, Via::tree, R"({"sponsorblock":{"mode":"mark"}})", replaced(output_default, R"("off")", R"("mark")")},
        ReadCase{"section_clock_time", output, Via::tree, R"({"section":{"start":"1:00","end":90}})",
                 replaced(output_default, R"("section":null)", R"("section":{"start":60.0,"end":90.0})")},
        ReadCase{"section_bad_bound", output, Via::tree, R"({"section":{"start":"x","end":90}})", "expected seconds or a time like 1:23"},
        ReadCase{"container_null", output, Via::tree, R"({"container":null})", "invalid type: null, expected string or map"},
        ReadCase{"output_dir_null", output, Via::tree, R"({"outputDir":null})", "invalid type: null, expected path string"},
        ReadCase{"output_dir", output, Via::text, R"({"outputDir":"/tmp/v"})", replaced(output_default, R"("outputDir":"")", R"("outputDir":"/tmp/v")")},
        ReadCase{"array_of_16", output, Via::tree, R"(["mp4","mp3",320,false,[],false,false,true,false,true,true,{},"t","",null,1])",
                 "invalid length 16, expected fewer elements in array"},
        ReadCase{"not_record", output, Via::tree, "1", "invalid type: integer `1`, expected struct OutputOptions"}));

// Section needs both bounds, and with both absent the message names start. Their order is neither
// checked nor corrected: [90,"1:23"] stays 90 and 83. MediaInfo lets an object omit every key, yet
// an array of seven nulls is refused, since positions need all eight. A bad bound is reported at
// its last character, so true ends at column 24, while a repeated key is reported at the colon
// after it, column 19 for start and 21 for title.
INSTANTIATE_TEST_SUITE_P(
    SectionsAndMedia, ReadTable,
    ::testing::Values(
        ReadCase{"clock_start", section, Via::tree, R"({"start":"1:23","end":90})", R"(ok {"start":83.0,"end":90.0})"},
        ReadCase{"clock_start", section, Via::text, R"({"start":"1:23","end":90,"x":[1]})", R"(ok {"start":83.0,"end":90.0})"},
        ReadCase{"end_before_start", section, Via::tree, R"([90,"1:23"])", R"(ok {"start":90.0,"end":83.0})"},
        ReadCase{"without_start", section, Via::tree, R"({"end":1})", "missing field `start`"},
        ReadCase{"without_end", section, Via::tree, R"({"start":1})", "missing field `end`"},
        ReadCase{"empty_object_names_start", section, Via::tree, "{}", "missing field `start`"},
        ReadCase{"array_of_1", section, Via::tree, "[1]", "invalid length 1, expected struct Section with 2 elements"},
        ReadCase{"array_of_3", section, Via::tree, "[1,2,3]", "invalid length 3, expected fewer elements in array"},
        ReadCase{"start_twice", section, Via::text, R"({"start":1,"start":2,"end":3})", "duplicate field `start` at line 1 column 19"},
        ReadCase{"negative_start", section, Via::text, R"({"start":-1,"end":90})", "expected seconds or a time like 1:23 at line 1 column 11"},
        ReadCase{"not_record", section, Via::tree, R"("1:23")", "invalid type: string \"1:23\", expected struct Section"},
        ReadCase{"media_empty_object", media, Via::text, "{}", media_empty},
        ReadCase{"media_eight_nulls", media, Via::text, "[null,null,null,null,null,null,null,null]", media_empty},
        ReadCase{"media_seven_nulls", media, Via::tree, "[null,null,null,null,null,null,null]",
                 "invalid length 7, expected struct MediaInfo with 8 elements"},
        ReadCase{"media_nine_values", media, Via::tree, "[null,null,null,null,null,null,null,null,null]",
                 "invalid length 9, expected fewer elements in array"},
        ReadCase{"media_full", media, Via::text,
                 R"({"section":{"end":90,"start":"1:23"},"playlistIndex":3,"pageUrl":"https://e/v","site":"e","quality":"1080p",)"
                 R"("duration":90,"thumbnail":null,"title":"t"})",
                 R"(ok {"title":"t","thumbnail":null,"duration":90.0,"quality":"1080p","site":"e","pageUrl":"https://e/v",)"
                 R"("playlistIndex":3,"section":{"start":83.0,"end":90.0}})"},
        ReadCase{"media_title_twice", media, Via::text, R"({"title":"a","title":"b"})", "duplicate field `title` at line 1 column 21"},
        ReadCase{"media_bad_section", media, Via::text, R"({"section":{"start":true,"end":1}})",
                 "expected seconds or a time like 1:23 at line 1 column 24"},
        ReadCase{"media_index_beyond_u32", media, Via::tree, R"({"playlistIndex":4294967296})",
                 "invalid value: integer `4294967296`, expected u32"}));

TEST(VideoRecordWrite, FormatWritesEveryKeyWithNullForMissingAndNonFiniteValues) {
  Format f;
  f.format_id = "137";
  // JSON has no number for NaN or infinity, so both turn into null, just like the fps left unset.
  f.tbr = std::numeric_limits<double>::quiet_NaN();
  f.vbr = std::numeric_limits<double>::infinity();
  f.http_headers.emplace("b", "1");
  f.http_headers.emplace("A", "2");
  auto text = json::write_text(f);
  ASSERT_TRUE(text);
  for (const char* part : {R"("fps":null,"tbr":null,"vbr":null,)", R"("filesize":null,)", R"("httpHeaders":{"A":"2","b":"1"})"}) {
    EXPECT_NE(text->find(part), std::string::npos) << part << " in " << *text;
  }
  auto tree = json::write_value(f);
  ASSERT_TRUE(tree);
  ASSERT_TRUE(tree->as_object());
  // Keys without a value are counted too, so a new field in Format raises this number and
  // lengthens format_out.
  EXPECT_EQ(tree->as_object()->size(), 28u);
  EXPECT_TRUE(tree->find("tbr")->is_null());
  // Read back, the non-finite rates come back absent and everything else as it was.
  auto back = json::read_text<Format>(*text);
  ASSERT_TRUE(back) << back.error().message();
  // NaN is unequal even to itself, so without these resets the comparison below would fail; the
  // record read back has no value for either rate.
  f.tbr.reset();
  f.vbr.reset();
  EXPECT_EQ(*back, f);
}

// Nothing is set in these records, so the counts show that no key is dropped for lacking a value.
// The 19 is also the array length in the Choices table.
TEST(VideoRecordWrite, ChoiceAndVideoInfoWriteAllTheirKeys) {
  auto choice_tree = json::write_value(Choice{});
  ASSERT_TRUE(choice_tree);
  EXPECT_EQ(choice_tree->as_object()->size(), 19u);
  auto video_tree = json::write_value(Probe{VideoInfo{}});
  ASSERT_TRUE(video_tree);
  EXPECT_EQ(video_tree->as_object()->size(), 27u);  // the tag and 26 fields
  EXPECT_EQ(*video_tree->find("kind"), json::Value("video"));
}

// This compares records rather than text, so a field lost on the way shows up, provided it is set
// here to something other than its default.
TEST(VideoRecordWrite, ProbeRoundTripsThroughItsValue) {
  VideoInfo v;
  v.id = "abc";
  v.duration = 61.5;
  v.chapters.push_back(Chapter{0, 30, "intro"});
  v.subtitles.push_back(SubtitleTrack{"de", "Deutsch", true, {SubtitleFormat{"vtt", "https://e/de.vtt", "https"}}});
  Choice c;
  c.id = "audio";
  c.kind = ChoiceKind::audio;
  c.container = Container::webm;
  c.audio_format = AudioFormat::opus;
  v.choices.push_back(c);
  v.playlist_index = 2;
  const Probe p{v};
  auto tree = json::write_value(p);
  ASSERT_TRUE(tree);
  auto back = json::read_value<Probe>(*tree);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, p);
}

// One field that cannot be written fails the record as a whole: the caller gets an error and no
// partial text or tree. The byte 0xff occurs nowhere in valid UTF-8, yet a path on a POSIX system
// can hold it, since names there are plain bytes.
TEST(VideoRecordWrite, OutputDirThatIsNotUtf8FailsTheWholeWrite) {
  OutputOptions o;
  o.output_dir = std::filesystem::path(std::string("/tmp/\xff"));
  auto text = json::write_text(o);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().message(), "path contains invalid UTF-8 characters");
  auto tree = json::write_value(o);
  ASSERT_FALSE(tree);
  EXPECT_EQ(tree.error().message(), "path contains invalid UTF-8 characters");
}

// The duration is optional, so its null also reads as absent. A section bound has no absent state
// and the reader refuses null for it, so this text shows the written form but would not read back
// as the same record.
TEST(VideoRecordWrite, NonFiniteSectionBoundsAndDurationAreNull) {
  MediaInfo m;
  m.duration = std::numeric_limits<double>::quiet_NaN();
  m.section = Section{std::numeric_limits<double>::infinity(), 90};
  auto text = json::write_text(m);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"({"title":null,"thumbnail":null,"duration":null,"quality":null,"site":null,"pageUrl":null,)"
                   R"("playlistIndex":null,"section":{"start":null,"end":90.0}})");
}

// There are three outcomes: a refusal, success with nothing, and success with text. The outer
// result tells whether the type was right, the inner optional whether anything but blanks was
// there, so .value() succeeds for null and for blank text.
TEST(NonBlankString, ReadsFromAValue) {
  EXPECT_EQ(non_blank_string_from_value(json::Value(nullptr)).value(), std::nullopt);
  EXPECT_EQ(non_blank_string_from_value(json::Value("\u00a0 ")).value(), std::nullopt);
  EXPECT_EQ(non_blank_string_from_value(json::Value(" x ")).value(), std::optional<std::string>(" x "));
  auto refused = non_blank_string_from_value(json::Value(true));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "invalid type: boolean `true`, expected a string");
}

}  // namespace
}  // namespace nuvex::video::records
