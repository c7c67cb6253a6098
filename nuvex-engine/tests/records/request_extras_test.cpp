/*
 * Checks how three request records, a torrent source, a variant choice and a playlist place, are
 * read from JSON and written back, with the base64 coding that carries file contents. Most texts
 * are parsed into a value tree first and the record is read from that tree; the checks for
 * repeated keys read the record straight from the text instead. Tables of cases feed the
 * parameterised tests, and refused texts are compared with the exact wording of the error. Writing
 * is checked as printed text, since key order and number form are part of the result.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "nuvex-engine/records/base64.hpp"
#include "nuvex-engine/records/playlist_place.hpp"
#include "nuvex-engine/records/torrent_source.hpp"
#include "nuvex-engine/records/variant_selection.hpp"
#include "nuvex-engine/tests/records/support/tree_read.hpp"

namespace nuvex::engine::records {
namespace {

using test::refusal;
using test::tree;

// The conversion to unsigned bytes makes "\xfb" the value 251 even where char is signed.
std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TorrentSource file_of(std::string_view s) { return torrent_source::File{bytes(s)}; }

struct Base64Case {
  // Pasted between quotes into a JSON text, so a backslash here is a JSON escape and is resolved
  // before base64 sees it.
  const char* text;
  const char* decoded;  // null: refused
};
void PrintTo(const Base64Case& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class Base64Decode : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64Decode, LenientAboutPaddingOnly) {
  // The row "QUJD\\n" holds a backslash and an n in C++; the JSON parser turns them into a
  // newline, and that newline is what the decoder refuses.
  const std::string value = std::string(R"({"type":"file","value":")") + GetParam().text + "\"}";
  auto r = TorrentSource::from_value(tree(value));
  // Tests the pointer, not the length: "" is a successful read of an empty file, as for the text
  // "Q".
  if (GetParam().decoded == nullptr) {
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid base64");
  } else {
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, file_of(GetParam().decoded));
  }
}

// Padding signs are skipped wherever they stand, so "=Q=Q=" reads as "QQ". Bits that do not fill a
// byte are dropped, even when they are not zero: "QUJ" gives 18 bits, which are "A", "B" and a
// left-over 01. A lone "Q" has 6 bits and so no byte. Spaces, newlines, the URL alphabet's "-" and
// "_" and non-ASCII bytes are refused.
INSTANTIATE_TEST_SUITE_P(Texts, Base64Decode,
                         ::testing::Values(Base64Case{"QUJD", "ABC"}, Base64Case{"QUJ", "AB"}, Base64Case{"QU=JD", "ABC"},
                                           Base64Case{"QQ==", "A"}, Base64Case{"=Q=Q=", "A"}, Base64Case{"Q", ""},
                                           Base64Case{"", ""}, Base64Case{"+/+/", "\xfb\xff\xbf"},
                                           Base64Case{"QU JD", nullptr}, Base64Case{"QUJD\\n", nullptr},
                                           Base64Case{"QU-D", nullptr}, Base64Case{"QU_D", nullptr},
                                           Base64Case{"QUJD\xc3\xa9", nullptr}));

TEST(Base64Encode, PadsTheLastGroup) {
  EXPECT_EQ(encode_base64(bytes("ABC")), "QUJD");
  EXPECT_EQ(encode_base64(bytes("A")), "QQ==");
  EXPECT_EQ(encode_base64(bytes("AB")), "QUI=");
  EXPECT_EQ(encode_base64(bytes("")), "");
  std::vector<std::uint8_t> all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
  // 37 leaves 1 when divided by 3, so the lengths 0, 37, 74 up to 222 go through the remainders 0,
  // 1 and 2 in turn, and each kind of final group is round-tripped.
  for (std::size_t n = 0; n <= all.size(); n += 37) {
    std::vector<std::uint8_t> part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(decode_base64(encode_base64(part)), part) << n;
  }
}

TEST(TorrentSourceJson, WrittenAndReadInBothForms) {
  EXPECT_EQ(json::to_text(TorrentSource{file_of("ABC")}.to_value()), R"({"type":"file","value":"QUJD"})");
  // The spaces around the link must survive both ways: the text is neither trimmed nor rewritten.
  const TorrentSource link{torrent_source::Url{" magnet:?xt=urn:btih:abc "}};
  EXPECT_EQ(json::to_text(link.to_value()), R"({"type":"url","value":" magnet:?xt=urn:btih:abc "})");
  EXPECT_EQ(TorrentSource::from_value(link.to_value()), link);
  // Keys may come in any order, and the unknown key "x" is ignored.
  EXPECT_EQ(TorrentSource::from_value(tree(R"({"value":"https://h/a.torrent","x":1,"type":"url"})")),
            TorrentSource{torrent_source::Url{"https://h/a.torrent"}});
  // In the array form the tag is first and the value second.
  EXPECT_EQ(TorrentSource::from_value(tree(R"(["file","QUI="])")), file_of("AB"));
}

class TorrentSourceRefused : public ::testing::TestWithParam<test::Refused> {};
TEST_P(TorrentSourceRefused, WithTheExactMessage) { EXPECT_EQ(refusal<TorrentSource>(GetParam().text), GetParam().message); }

// Tags are matched with their case. An array with too few elements is refused by its own length
// against the enum's name, while one with too many gets the "fewer elements" wording. The names
// become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Values, TorrentSourceRefused,
    ::testing::Values(test::Refused{"tag_capitals", R"({"type":"URL","value":"x"})", "unknown variant `URL`, expected `url` or `file`"},
                      test::Refused{"no_type", R"({"value":"x"})", "missing field `type`"},
                      test::Refused{"no_value", R"({"type":"url"})", "missing field `value`"},
                      test::Refused{"url_not_text", R"({"type":"url","value":1})", "invalid type: integer `1`, expected a string"},
                      test::Refused{"file_not_text", R"({"type":"file","value":[1]})", "invalid type: sequence, expected a string"},
                      test::Refused{"array_of_one", R"(["url"])", "invalid length 1, expected adjacently tagged enum TorrentSource"},
                      test::Refused{"empty_array", "[]", "invalid length 0, expected adjacently tagged enum TorrentSource"},
                      test::Refused{"array_of_three", R"(["url","x",1])", "invalid length 3, expected fewer elements in array"},
                      test::Refused{"string", R"("x")", "invalid type: string \"x\", expected adjacently tagged enum TorrentSource"}),
    [](const ::testing::TestParamInfo<test::Refused>& info) { return std::string(info.param.name); });

// A repeated key is refused when the record is read directly from text, here with two different
// values for the same key. This error gives its wording in `reason`, not through message().
TEST(TorrentSourceJson, KeyGivenTwiceOnTheTextRoad) {
  EXPECT_EQ(json::read_text<TorrentSource>(R"({"type":"url","type":"file","value":"x"})").error().reason,
            "duplicate field `type`");
  EXPECT_EQ(json::read_text<TorrentSource>(R"({"type":"url","value":"x","value":"y"})").error().reason,
            "duplicate field `value`");
}

TEST(VariantSelectionJson, WrittenWithTheTagAndItsValue) {
  using namespace variant_selection;
  // A choice without data writes no "value" key at all, not a null.
  EXPECT_EQ(json::to_text(VariantSelection{Best{}}.to_value()), R"({"type":"best"})");
  EXPECT_EQ(json::to_text(VariantSelection{MaxHeight{720}}.to_value()), R"({"type":"max_height","value":720})");
  // The largest 64-bit value must be printed digit for digit; passing through a double would round
  // it up to 18446744073709551616.
  EXPECT_EQ(json::to_text(VariantSelection{Index{18446744073709551615ull}}.to_value()),
            R"({"type":"index","value":18446744073709551615})");
}

struct SelectionRead {
  const char* name;
  const char* text;
  VariantSelection expected;
};
void PrintTo(const SelectionRead& c, std::ostream* os) { *os << c.name; }

class VariantSelectionReads : public ::testing::TestWithParam<SelectionRead> {};
TEST_P(VariantSelectionReads, ToTheChoice) {
  auto r = VariantSelection::from_value(tree(GetParam().text));
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(*r, GetParam().expected);
}

// The tag may also be a map with one key and a null. "value_first" matters because the number is
// met before the tag that says how to read it; 4294967295 is the largest height that fits u32.
INSTANTIATE_TEST_SUITE_P(
    Forms, VariantSelectionReads,
    ::testing::Values(SelectionRead{"best_without_value", R"({"type":"best"})", variant_selection::Best{}},
                      SelectionRead{"best_null_value", R"({"value":null,"type":"best"})", variant_selection::Best{}},
                      SelectionRead{"best_tag_as_map", R"({"type":{"best":null}})", variant_selection::Best{}},
                      SelectionRead{"best_array", R"(["best",null])", variant_selection::Best{}},
                      SelectionRead{"max_height", R"({"type":"max_height","value":720})", variant_selection::MaxHeight{720}},
                      SelectionRead{"value_first", R"({"value":4294967295,"type":"max_height"})",
                                    variant_selection::MaxHeight{4294967295u}},
                      SelectionRead{"index_zero", R"({"type":"index","value":0})", variant_selection::Index{0}},
                      SelectionRead{"index_array", R"(["index",3])", variant_selection::Index{3}}),
    [](const ::testing::TestParamInfo<SelectionRead>& info) { return std::string(info.param.name); });

class VariantSelectionRefused : public ::testing::TestWithParam<test::Refused> {};
TEST_P(VariantSelectionRefused, WithTheExactMessage) {
  EXPECT_EQ(refusal<VariantSelection>(GetParam().text), GetParam().message);
}

// A number of the right kind but out of range is an "invalid value" (-1, or 4294967296, one past
// the limit), while a fraction or a string is an "invalid type". "best" may lack its value in an
// object, but in an array its null must be there.
INSTANTIATE_TEST_SUITE_P(
    Values, VariantSelectionRefused,
    ::testing::Values(
        test::Refused{"best_with_value", R"({"type":"best","value":1})", "invalid type: integer `1`, expected unit variant VariantSelection::Best"},
        test::Refused{"best_alone_in_array", R"(["best"])", "invalid length 1, expected adjacently tagged enum VariantSelection"},
        test::Refused{"index_without_value", R"({"type":"index"})", "missing field `value`"},
        test::Refused{"max_height_without_value", R"({"type":"max_height"})", "missing field `value`"},
        test::Refused{"max_height_negative", R"({"type":"max_height","value":-1})", "invalid value: integer `-1`, expected u32"},
        test::Refused{"max_height_fraction", R"({"type":"max_height","value":720.5})",
                "invalid type: floating point `720.5`, expected u32"},
        test::Refused{"max_height_string", R"({"type":"max_height","value":"720"})", "invalid type: string \"720\", expected u32"},
        test::Refused{"max_height_too_big", R"({"type":"max_height","value":4294967296})",
                "invalid value: integer `4294967296`, expected u32"},
        test::Refused{"unknown_tag", R"({"type":"worst"})", "unknown variant `worst`, expected one of `best`, `max_height`, `index`"},
        test::Refused{"no_type", R"({"value":1})", "missing field `type`"},
        test::Refused{"array_of_three", R"(["index",1,2])", "invalid length 3, expected fewer elements in array"}),
    [](const ::testing::TestParamInfo<test::Refused>& info) { return std::string(info.param.name); });

// Missing and null both read as none, and the array form may stop early, even at "[]". Positions
// are title, index, lastIndex, so [null,2] sets the index alone.
TEST(PlaylistPlaceJson, EveryKeyOptionalInBothForms) {
  EXPECT_EQ(PlaylistPlace::from_value(tree(R"({"title":"Mix","note":[1]})")), (PlaylistPlace{"Mix", std::nullopt, std::nullopt}));
  EXPECT_EQ(PlaylistPlace::from_value(tree("[]")), PlaylistPlace{});
  EXPECT_EQ(PlaylistPlace::from_value(tree(R"([null,2])")), (PlaylistPlace{std::nullopt, 2, std::nullopt}));
  EXPECT_EQ(PlaylistPlace::from_value(tree(R"({"lastIndex":9,"index":null})")), (PlaylistPlace{std::nullopt, std::nullopt, 9}));
  EXPECT_EQ(refusal<PlaylistPlace>(R"(["t",1,2,3])"), "invalid length 4, expected fewer elements in array");
  EXPECT_EQ(refusal<PlaylistPlace>(R"({"index":-1})"), "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(refusal<PlaylistPlace>(R"({"title":5})"), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(refusal<PlaylistPlace>(R"("t")"), "invalid type: string \"t\", expected struct PlaylistPlace");
  // Read from text, because this is the road on which the repeated key is reported.
  EXPECT_EQ(json::read_text<PlaylistPlace>(R"({"index":1,"index":2})").error().reason, "duplicate field `index`");

  // The value tree prints its keys in byte order and keeps empty fields as null.
  EXPECT_EQ(json::to_text(PlaylistPlace{}.to_value()), R"({"index":null,"lastIndex":null,"title":null})");
  const PlaylistPlace place{"Mix", 3, 12};
  // Written directly as text, the keys keep the order of the fields instead: title, index,
  // lastIndex.
  EXPECT_EQ(*json::write_text(place), R"({"title":"Mix","index":3,"lastIndex":12})");
  EXPECT_EQ(PlaylistPlace::from_value(place.to_value()), place);
}

}  // namespace
}  // namespace nuvex::engine::records
