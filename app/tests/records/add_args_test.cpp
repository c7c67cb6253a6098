/*
 * Every fixture file is read twice, once straight from its JSON text and once from a parsed value
 * tree, and each result is compared with a string expected in a table. `check` ties this together:
 * `text_road` and `tree_road` load the same fixture, and `outcome` turns a record or an error into
 * text, so that both compare alike. Each record type has its own suite class, one test body and a
 * table of cases, and the instantiation makes one test of each row. A new case therefore needs a
 * fixture file and a row.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/records/add_url_args.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/capture/batch_decision.hpp"
#include "nuvex-core/manager/capture/capture_decision.hpp"
#include "nuvex-core/capture/sniffed_stream.hpp"
#include "nuvex-core/manager/core/item_patch.hpp"

// The argument records of the add windows and the properties dialog, read from the contract
// fixtures on both roads: JSON text (the tools, positions, repeated keys) and the value tree
// (command arguments).
namespace nuvex::app::records {
namespace {

using core::manager::capture::BatchDecision;
using core::manager::capture::CaptureDecision;
using nuvex::core::capture::SniffedStream;
using nuvex::core::capture::StreamArgs;
using core::manager::core::ItemPatch;

std::string fixture(std::string_view name) {
  std::filesystem::path path = std::filesystem::path(VANDU_SOURCE_DIR) / "app/records/fixtures/arguments" / std::string(name);
  std::ifstream in(path, std::ios::binary);
  // A missing fixture throws and so fails the test under its path, instead of passing empty text
  // on to the readers.
  if (!in) throw std::runtime_error("no fixture " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

// What one road gives: the record written back compact, or the reader's message.
template <typename T>
std::string outcome(const json::Result<T>& read) {
  // The prefixes keep the kinds of result apart: a record written back starts with a brace, a
  // refused one with "error: ", and one that was read but cannot be written with "unwritable: ".
  if (!read) return "error: " + read.error().message();
  auto text = json::write_text(*read);
  return text ? *text : "unwritable: " + text.error().message();
}

template <typename T>
std::string text_road(std::string_view name) {
  // The reader works on the characters themselves, so its messages carry a line and column. The
  // fixture's exact bytes, spaces included, are therefore part of what the tables expect.
  return outcome(json::read_text<T>(fixture(name)));
}

template <typename T>
std::string tree_road(std::string_view name) {
  auto tree = json::parse(fixture(name));
  if (!tree) return "error: " + tree.error().message();
  return outcome(json::read_value<T>(*tree));
}

// The views do not own their text. The rows use string literals and `kEmptyDecision`, which last
// for the whole run, so googletest may copy the cases freely.
struct Case {
  constexpr Case(std::string_view f, std::string_view t, std::string_view v = {}) : fixture(f), text(t), tree(v) {}
  std::string_view fixture;
  std::string_view text;  // the text road's outcome
  std::string_view tree;  // the value tree's, when it differs (empty: the same)
};

// googletest finds this by its parameter's namespace and uses it to name a case by its fixture in
// messages, instead of dumping the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.fixture; }

template <typename T>
void check(const Case& c) {
  // Both comparisons are EXPECTs, so a failure on the text road does not hide the result of the
  // other one.
  EXPECT_EQ(text_road<T>(c.fixture), c.text) << "text road";
  EXPECT_EQ(tree_road<T>(c.fixture), c.tree.empty() ? c.text : c.tree) << "value tree";
}

// Empty, but needed for each record type: a table's rows run against every TEST_P of its suite, so
// a shared class would read each fixture as every type.
class AddUrlArgsReading : public ::testing::TestWithParam<Case> {};
TEST_P(AddUrlArgsReading, FollowsTheContract) { check<AddUrlArgs>(GetParam()); }
// A record may also come as an array of its values in field order, here exactly five. With six
// values the roads differ: the text reader stops after the fifth and finds trailing characters,
// while the tree already knows its length and reports 6.
const Case kAddUrlArgs[] = {
    {"AddUrlArgs.urlOnly.json", R"({"url":"https://h/f","referer":null,"username":null,"password":null,"fileName":null})"},
    {"AddUrlArgs.empty.json", "error: missing field `url` at line 1 column 2", "error: missing field `url`"},
    // A name arrives as given; the command that names a file makes it safe.
    {"AddUrlArgs.array.json", R"({"url":"https://h/f","referer":"https://h/page","username":null,"password":"pw","fileName":"../x"})"},
    {"AddUrlArgs.shortArray.json", "error: invalid length 1, expected struct AddUrlArgs with 5 elements at line 1 column 15",
     "error: invalid length 1, expected struct AddUrlArgs with 5 elements"},
    {"AddUrlArgs.sixValues.json", "error: trailing characters at line 1 column 36",
     "error: invalid length 6, expected fewer elements in array"},
    {"AddUrlArgs.repeatedUrl.json", "error: duplicate field `url` at line 1 column 27",
     R"({"url":"https://h/b","referer":null,"username":null,"password":null,"fileName":null})"},
    {"AddUrlArgs.unknownKeys.json", R"({"url":"https://h/f","referer":null,"username":null,"password":null,"fileName":null})"},
    {"AddUrlArgs.numberUrl.json", "error: invalid type: integer `5`, expected a string at line 1 column 8",
     "error: invalid type: integer `5`, expected a string"},
};
// Tests are numbered by row, as in Fixtures/AddUrlArgsReading.FollowsTheContract/0, so a row added
// in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Fixtures, AddUrlArgsReading, ::testing::ValuesIn(kAddUrlArgs));

class SniffedStreamReading : public ::testing::TestWithParam<Case> {};
TEST_P(SniffedStreamReading, FollowsTheContract) { check<SniffedStream>(GetParam()); }
// An array must hold all five values even where null is allowed: two values are refused, but the
// same two followed by nulls are read.
const Case kSniffedStreams[] = {
    {"SniffedStream.twoValues.json",
     "error: invalid length 2, expected struct SniffedStream with 5 elements at line 1 column 26",
     "error: invalid length 2, expected struct SniffedStream with 5 elements"},
    {"SniffedStream.twoValuesAndNulls.json", R"({"url":"https://h/a.m3u8","kind":"hls","mime":null,"size":null,"label":null})"},
    {"SniffedStream.full.json",
     R"({"url":"https://h/v.mpd","kind":"dash","mime":"application/dash+xml","size":1048576,"label":"1080p"})"},
    {"SniffedStream.noKind.json", "error: missing field `kind` at line 1 column 26", "error: missing field `kind`"},
    {"SniffedStream.negativeSize.json", "error: invalid value: integer `-1`, expected u64 at line 1 column 48",
     "error: invalid value: integer `-1`, expected u64"},
};
INSTANTIATE_TEST_SUITE_P(Fixtures, SniffedStreamReading, ::testing::ValuesIn(kSniffedStreams));

class StreamArgsReading : public ::testing::TestWithParam<Case> {};
TEST_P(StreamArgsReading, FollowsTheContract) { check<StreamArgs>(GetParam()); }
// The inner stream may be an array of its own. In the short array case the message counts the
// outer record, 1 of 3 elements, not the five of the stream.
const Case kStreamArgs[] = {
    {"StreamArgs.objectStream.json",
     R"({"stream":{"url":"https://h/a.m3u8","kind":"hls","mime":null,"size":null,"label":null},"pageUrl":"https://h/page","title":"A film"})"},
    {"StreamArgs.arrayStream.json",
     R"({"stream":{"url":"https://h/a.mp4","kind":"other","mime":null,"size":null,"label":null},"pageUrl":null,"title":null})"},
    {"StreamArgs.shortArray.json", "error: invalid length 1, expected struct StreamArgs with 3 elements at line 1 column 41",
     "error: invalid length 1, expected struct StreamArgs with 3 elements"},
    {"StreamArgs.noStream.json", "error: missing field `stream` at line 1 column 28", "error: missing field `stream`"},
};
INSTANTIATE_TEST_SUITE_P(Fixtures, StreamArgsReading, ::testing::ValuesIn(kStreamArgs));

// What a decision becomes when nothing is given, as an object or as an array: every field has a
// default, with `mode` being "now". AddUrlArgs, by contrast, insists on its url.
constexpr std::string_view kEmptyDecision =
    R"({"id":"","fileName":null,"saveDir":null,"category":null,"description":null,"mode":{"type":"now"},"username":null,"password":null,"rememberDir":false,"conflict":null})";

class CaptureDecisionReading : public ::testing::TestWithParam<Case> {};
TEST_P(CaptureDecisionReading, FollowsTheContract) { check<CaptureDecision>(GetParam()); }
// Defaults stand in for absent values, not for null ones: `mode` and `rememberDir` refuse null,
// while `conflict` accepts it because it is nullable. A short array is read here and its missing
// tail filled with defaults, unlike in SniffedStream, but an eleventh value is one more than the
// ten fields and is refused.
const Case kCaptureDecisions[] = {
    {"CaptureDecision.empty.json", kEmptyDecision},
    {"CaptureDecision.emptyArray.json", kEmptyDecision},
    {"CaptureDecision.nullMode.json", "error: invalid type: null, expected adjacently tagged enum StartMode at line 1 column 22",
     "error: invalid type: null, expected adjacently tagged enum StartMode"},
    {"CaptureDecision.nullConflict.json",
     R"({"id":"c1","fileName":null,"saveDir":null,"category":null,"description":null,"mode":{"type":"now"},"username":null,"password":null,"rememberDir":false,"conflict":null})"},
    {"CaptureDecision.conflictObject.json",
     R"({"id":"c1","fileName":null,"saveDir":null,"category":null,"description":null,"mode":{"type":"now"},"username":null,"password":null,"rememberDir":false,"conflict":"overwrite"})"},
    {"CaptureDecision.conflictUnknown.json",
     "error: unknown variant `keep`, expected one of `ask`, `rename`, `overwrite` at line 1 column 28",
     "error: unknown variant `keep`, expected one of `ask`, `rename`, `overwrite`"},
    {"CaptureDecision.numberFirst.json", "error: invalid type: integer `5`, expected a string at line 1 column 2",
     "error: invalid type: integer `5`, expected a string"},
    {"CaptureDecision.nullRememberDir.json", "error: invalid type: null, expected a boolean at line 1 column 29",
     "error: invalid type: null, expected a boolean"},
    // Names and folders arrive as given.
    {"CaptureDecision.full.json",
     R"({"id":"c1","fileName":"../x","saveDir":"/srv/dl","category":"video","description":"note","mode":{"type":"queue","queueId":"q1"},"username":"u","password":"p","rememberDir":true,"conflict":"rename"})"},
    {"CaptureDecision.shortArray.json",
     R"({"id":"c1","fileName":"a.zip","saveDir":null,"category":null,"description":null,"mode":{"type":"later"},"username":null,"password":null,"rememberDir":false,"conflict":null})"},
    {"CaptureDecision.elevenValues.json", "error: trailing characters at line 1 column 63",
     "error: invalid length 11, expected fewer elements in array"},
};
INSTANTIATE_TEST_SUITE_P(Fixtures, CaptureDecisionReading, ::testing::ValuesIn(kCaptureDecisions));

class BatchDecisionReading : public ::testing::TestWithParam<Case> {};
TEST_P(BatchDecisionReading, FollowsTheContract) { check<BatchDecision>(GetParam()); }
const Case kBatchDecisions[] = {
    {"BatchDecision.array.json", R"({"id":"b1","urls":["https://h/a"],"saveDir":null,"mode":{"type":"later"},"names":{}})"},
    {"BatchDecision.sixValues.json", "error: trailing characters at line 1 column 48",
     "error: invalid length 6, expected fewer elements in array"},
    {"BatchDecision.empty.json", R"({"id":"","urls":[],"saveDir":null,"mode":{"type":"now"},"names":{}})"},
    {"BatchDecision.nullUrls.json", "error: invalid type: null, expected a sequence at line 1 column 22",
     "error: invalid type: null, expected a sequence"},
    {"BatchDecision.names.json",
     R"({"id":"b1","urls":["https://h/a","https://h/b"],"saveDir":"/srv/dl","mode":{"type":"now"},"names":{"https://h/b":"../x"}})"},
};
INSTANTIATE_TEST_SUITE_P(Fixtures, BatchDecisionReading, ::testing::ValuesIn(kBatchDecisions));

// The item editing's own rule: null for `checksum` (and `queueId`) clears.
class ItemPatchReading : public ::testing::TestWithParam<Case> {};
TEST_P(ItemPatchReading, FollowsTheContract) { check<ItemPatch>(GetParam()); }
// A patch writes back only the fields it was given, where the other records write null for the
// rest. That keeps `checksum` given as null, which clears it, distinct from `checksum` left out.
// The value 300 is refused because a u8 ends at 255, while a speed limit of 0 is kept as a real
// value.
const Case kItemPatches[] = {
    {"ItemPatch.connections300.json", "error: invalid value: integer `300`, expected u8 at line 1 column 18",
     "error: invalid value: integer `300`, expected u8"},
    {"ItemPatch.speedLimitZero.json", R"({"speedLimit":0})"},
    {"ItemPatch.checksumNull.json", R"({"checksum":null})"},
    {"ItemPatch.shortArray.json", R"({"fileName":"new.bin","description":"note"})"},
};
INSTANTIATE_TEST_SUITE_P(Fixtures, ItemPatchReading, ::testing::ValuesIn(kItemPatches));

}  // namespace
}  // namespace nuvex::app::records
