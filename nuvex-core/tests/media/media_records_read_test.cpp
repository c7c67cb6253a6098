/*
 * Checks which JSON texts become media records and which are refused, and with what message. Two
 * tables drive the checks: a row holds a text with either the expected value or a part of the
 * refusal, and the parameterised test takes its branch by whether that refusal part is empty. File
 * rows compare just the kind, so a separate test compares a whole default record; request rows
 * compare the complete request. The paths in the rows are text to be read, and no file is created
 * for them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-core/media/records/media_request.hpp"
#include "nuvex-video/media/probe/media_file.hpp"

// The records the pages send back: inspected files as media_plan reads them, and the requests of
// media_start, each as read from text.
namespace nuvex::core::media {
namespace {

using video::media::MediaFile;
using video::media::MediaKind;

struct FileCase {
  const char* name;
  const char* text;
  MediaKind kind;      // when read
  const char* error;  // a part of the refusal, or empty when it reads
  bool tree = false;  // read from the parsed tree rather than the text
};
// GoogleTest finds this overload by argument-dependent lookup, so a failing row is shown by its
// name instead of a dump of its bytes.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class MediaFileReading : public ::testing::TestWithParam<FileCase> {};

// Commands read their arguments from the parsed tree (where a repeated key is already gone), so
// both roads are asked; a row with a refusal names it on the road that meets it.
TEST_P(MediaFileReading, ReadsOrRefusesAsThePagesSendIt) {
  const auto& c = GetParam();
  // The text of a tree row must itself be valid JSON, because the parse result is unwrapped before
  // the read under test begins.
  const auto read = c.tree ? json::read_value<MediaFile>(json::parse(c.text).value()) : json::read_text<MediaFile>(c.text);
  // In a row that expects a refusal the kind is not looked at; MediaKind::other merely fills the
  // place.
  if (std::string(c.error).empty()) {
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(read->kind, c.kind);
    return;
  }
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().message().find(c.error), std::string::npos) << read.error().message();
}

// The array form gives values by position and may stop early: four values are enough for
// ArrayForm. The full array has 21 values, and ArrayTooLong is refused for its 22nd. A kind may
// also be an object with one key and a null value, so {"image":null} reads as image while
// {"image":1} is an invalid type.
INSTANTIATE_TEST_SUITE_P(
    Files, MediaFileReading,
    ::testing::Values(
        FileCase{"EmptyObjectIsOther", "{}", MediaKind::other, ""},
        FileCase{"UnknownKeysIgnored", R"({"kind":"audio","colour":"blue"})", MediaKind::audio, ""},
        FileCase{"ArrayForm", R"(["/m/a.png","a.png",5,"image"])", MediaKind::image, ""},
        FileCase{"ArrayOfAllValues",
                 R"(["/m/a","a",0,"video","",null,null,null,null,null,null,null,null,false,false,false,null,false,false,[],null])",
                 MediaKind::video, ""},
        FileCase{"ArrayTooLong",
                 R"(["/m/a","a",0,"video","",null,null,null,null,null,null,null,null,false,false,false,null,false,false,[],null,1])",
                 MediaKind::other, "fewer elements in array", true},
        FileCase{"RepeatedKey", R"({"size":1,"size":2})", MediaKind::other, "duplicate field `size`"},
        FileCase{"KindAsOneKeyObject", R"({"kind":{"image":null}})", MediaKind::image, ""},
        FileCase{"KindInCapitals", R"({"kind":{"Image":null}})", MediaKind::other, "unknown variant `Image`"},
        FileCase{"KindObjectWithAValue", R"({"kind":{"image":1}})", MediaKind::other, "invalid type"}),
    [](const auto& info) { return std::string(info.param.name); });

// Compares the whole record, where the EmptyObjectIsOther row above looks at the kind alone.
TEST(MediaFileReading, AnEmptyObjectTakesEveryDefault) {
  EXPECT_EQ(json::read_text<MediaFile>("{}").value(), MediaFile{});
}

struct RequestCase {
  const char* name;
  const char* text;
  // Refused rows put an empty Zip here as a filler; it is never compared.
  MediaRequest request;  // when read
  const char* error;     // a part of the refusal, or empty when it reads
};
void PrintTo(const RequestCase& c, std::ostream* out) { *out << c.name; }

class MediaRequestReading : public ::testing::TestWithParam<RequestCase> {};

TEST_P(MediaRequestReading, ReadsOrRefusesAsThePagesSendIt) {
  const auto& c = GetParam();
  const auto read = json::read_text<MediaRequest>(c.text);
  if (std::string(c.error).empty()) {
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, c.request);
    return;
  }
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().message().find(c.error), std::string::npos) << read.error().message();
}

namespace r = media_request;
using video::media::Target;
using video::media::convert::Quality;
// Keys may come in any order, as ConvertHigh puts op third. An empty path list still reads here,
// because refusing it is left to the start of the job. In the array form the op comes first and
// its fields follow in order: "shrink", the paths, 10000, "Tiny".
INSTANTIATE_TEST_SUITE_P(
    Requests, MediaRequestReading,
    ::testing::Values(
        RequestCase{"ConvertWithoutQualityIsStandard", R"({"op":"convert","paths":["/a/x.wav"],"target":"mp3"})",
                    r::Convert{{"/a/x.wav"}, Target::mp3, Quality::standard}, ""},
        RequestCase{"ConvertHigh", R"({"target":"ogg","quality":"high","op":"convert","paths":[]})",
                    r::Convert{{}, Target::ogg, Quality::high}, ""},
        RequestCase{"Shrink", R"({"op":"shrink","paths":["/a/c.mp4"],"targetBytes":8000000,"label":"Discord"})",
                    r::Shrink{{"/a/c.mp4"}, 8'000'000, "Discord"}, ""},
        RequestCase{"ZipIgnoresATarget", R"({"op":"zip","paths":["/a/p.jpg"],"target":"mp3"})", r::Zip{{"/a/p.jpg"}},
                    ""},
        RequestCase{"ArrayForm", R"(["shrink",["/a/c.mp4"],10000,"Tiny"])", r::Shrink{{"/a/c.mp4"}, 10000, "Tiny"}, ""},
        RequestCase{"ShrinkWithoutLabel", R"({"op":"shrink","paths":[],"targetBytes":10000})", r::Zip{},
                    "missing field `label`"},
        RequestCase{"ConvertWithoutTarget", R"({"op":"convert","paths":[]})", r::Zip{}, "missing field `target`"},
        RequestCase{"RepeatedPaths", R"({"op":"zip","paths":[],"paths":[]})", r::Zip{}, "duplicate field `paths`"},
        RequestCase{"UnknownOp", R"({"op":"pack","paths":[]})", r::Zip{}, "unknown variant `pack`"},
        RequestCase{"NoOp", R"({"paths":[]})", r::Zip{}, "missing field `op`"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::core::media
