/*
 * Checks small text and list helpers against literal expected output. The extension helpers look
 * alike but differ in trimming, letter case, empty entries and duplicates, so similar inputs are
 * used to hold them apart. The other tests cover splitting text, filling login placeholders, and
 * collecting or exporting download items, for which item() supplies a filled starting record.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-core/manager/helpers/extension_lists.hpp"
#include "nuvex-core/manager/helpers/item_lists.hpp"
#include "nuvex-core/manager/helpers/login_fields.hpp"
#include "nuvex-core/manager/helpers/text_lists.hpp"

namespace nuvex::core::manager::helpers {
namespace {

using Texts = std::vector<std::string>;

TEST(NormalizeExtensions, DropsDotsLowersAndCollapses) {
  // Duplicates collapse after dots and case are gone: .MP4 and mp4 both become mp4, and the set
  // keeps one.
  EXPECT_EQ(normalize_extensions(Texts{".MP4", "mp4", "..Zip"}), (std::set<std::string>{"mp4", "zip"}));
  // An entry of dots alone is not dropped but becomes the empty text, which then merges with the
  // empty entry.
  EXPECT_EQ(normalize_extensions(Texts{"...", ""}), (std::set<std::string>{""}));
  // The leading space stays and shields the dot behind it, since dots are dropped at the very
  // start of the text.
  EXPECT_EQ(normalize_extensions(Texts{" .Mp3"}), (std::set<std::string>{" .mp3"})) << "no trimming";
}

TEST(CleanCategoryExtensions, TrimsDropsEmptiesKeepsOrder) {
  // Here the dot behind the spaces goes too, and entries with nothing left after cleaning are
  // dropped.
  EXPECT_EQ(clean_category_extensions(Texts{"  .MKV \t", "", "...", "Avi"}), (Texts{"mkv", "avi"}));
  // The result is a list, so mp4 appears twice; the blanks trimmed around ogg are not ASCII ones.
  EXPECT_EQ(clean_category_extensions(Texts{"mp4", "MP4", "\xC2\xA0.ogg\xE3\x80\x80"}), (Texts{"mp4", "mp4", "ogg"}));
}

TEST(UpperExtensions, DropsDotsWithoutTrimming) {
  // The empty entry keeps its place, so results line up with inputs. In é.x the dot is not leading
  // and stays, and é is not raised.
  EXPECT_EQ(upper_extensions(Texts{".webm", "", "..mp4 ", "é.x"}), (Texts{"WEBM", "", "MP4 ", "é.X"}));
}

struct MediaCase {
  const char* text;
  // The extension in lower case when it is accepted, nullopt when it is refused.
  std::optional<std::string> accepted;
};
// Found by argument-dependent lookup, so it must stay in MediaCase's namespace; without it gtest
// would print a case as raw bytes.
void PrintTo(const MediaCase& c, std::ostream* os) { *os << c.text; }

class IsMediaExtension : public ::testing::TestWithParam<MediaCase> {};

TEST_P(IsMediaExtension, AcceptsTheNineteen) { EXPECT_EQ(is_media_extension(GetParam().text), GetParam().accepted); }

// Case is ignored but a leading dot is not: MKV gives mkv while .mp4 is refused, so dots must be
// gone before the call.
INSTANTIATE_TEST_SUITE_P(Texts, IsMediaExtension,
                         ::testing::Values(MediaCase{"MKV", "mkv"}, MediaCase{"3GP", "3gp"}, MediaCase{"weba", "weba"},
                                           MediaCase{"ts", "ts"}, MediaCase{"m3u8", std::nullopt},
                                           MediaCase{"mpd", std::nullopt}, MediaCase{"mpeg", std::nullopt},
                                           MediaCase{".mp4", std::nullopt}, MediaCase{"", std::nullopt}));

TEST(SplitCommaList, TrimsAndDropsEmptyPieces) {
  EXPECT_EQ(split_comma_list(" en , de,, fr "), (Texts{"en", "de", "fr"}));
  // Empty text gives an empty list, not a list with one empty piece.
  EXPECT_EQ(split_comma_list(""), Texts{});
  EXPECT_EQ(split_comma_list(" , ,"), Texts{});
  EXPECT_EQ(split_comma_list("pt-BR"), (Texts{"pt-BR"}));
}

TEST(LinkLines, KeepsAddressesAndMagnetLinks) {
  const std::string text =
      "https://example.org/a.zip\r\n"
      "\n"
      "   magnet:?xt=urn:btih:abc  \n"
      "Magnet:?xt=urn:btih:def\n"
      "word";
  // The carriage return and outer blanks are trimmed, and Magnet: is left out because the scheme
  // is matched with its case.
  EXPECT_EQ(link_lines(text), (Texts{"https://example.org/a.zip", "magnet:?xt=urn:btih:abc"}));
  // A line counts when :// stands anywhere in it, and it is kept whole, with the words around the
  // address.
  EXPECT_EQ(link_lines("see ftp://h/x here\nlast://line"), (Texts{"see ftp://h/x here", "last://line"}));
  EXPECT_EQ(link_lines(""), Texts{});
}

TEST(FillLoginFields, UserNameFirstThenPassword) {
  const FormFields fields{{"login", "{username}:{password}"}, {"token", "fixed"}, {"twice", "{username}{username}"}};
  EXPECT_EQ(fill_login_fields(fields, "ann", "s3cret"),
            (FormFields{{"login", "ann:s3cret"}, {"token", "fixed"}, {"twice", "annann"}}));
  // The password pass runs over the result of the user name pass: {username}:{password} becomes
  // {password}:{password}, then pw:pw.
  EXPECT_EQ(fill_login_fields(fields, "{password}", "pw")[0].second, "pw:pw");
  // Unknown or unclosed placeholders stay as they are.
  EXPECT_EQ(fill_login_fields(FormFields{{"n", "{user}{passwordx"}}, "a", "b")[0].second, "{user}{passwordx");
}

// Leaves size, referer and checksum unset, which the export test relies on for its nulls.
store::DownloadItem item(std::string id) {
  store::DownloadItem d;
  d.id = std::move(id);
  d.kind = engine::records::DownloadKind::torrent;
  d.url = "magnet:?xt=urn:btih:abc";
  d.file_name = "disk.iso";
  d.save_dir = "/home/ann/Downloads";
  d.category = "compressed";
  d.description = "the disk";
  d.status = store::DownloadStatus::completed;
  return d;
}

TEST(TakeItemIds, AppendsAtMostN) {
  const auto a = item("a"), b = item("b"), c = item("c");
  const std::vector<const store::DownloadItem*> items{&a, &b, &c};
  Texts start{"x"};
  // The limit counts the ids added, not the final length: x is already there and two more follow.
  take_item_ids(items, 2, start);
  EXPECT_EQ(start, (Texts{"x", "a", "b"}));
  // A limit above the item count takes what there is, and ids already in the list are appended
  // again.
  take_item_ids(items, 9, start);
  EXPECT_EQ(start, (Texts{"x", "a", "b", "a", "b", "c"}));
  take_item_ids(items, 0, start);
  EXPECT_EQ(start.size(), 6u);
}

// Unset values are written as null instead of being left out, so the keys stay the same; the id is
// not exported.
TEST(ExportItemValue, TenKeysInSortedOrderWithNulls) {
  auto value = export_item_value(item("a"));
  ASSERT_TRUE(value) << value.error();
  EXPECT_EQ(json::to_text(*value),
            R"({"category":"compressed","checksum":null,"description":"the disk","fileName":"disk.iso","kind":"torrent",)"
            R"("referer":null,"saveDir":"/home/ann/Downloads","size":null,"status":"completed",)"
            R"("url":"magnet:?xt=urn:btih:abc"})");
  auto full = item("b");
  full.size = 4096;
  full.referer = "https://example.org/";
  full.checksum = "sha256:00ff";
  value = export_item_value(full);
  ASSERT_TRUE(value);
  EXPECT_EQ(*value->find("size"), json::Value(4096));
  EXPECT_EQ(*value->find("referer"), json::Value("https://example.org/"));
  EXPECT_EQ(*value->find("checksum"), json::Value("sha256:00ff"));
}

TEST(ExportItemValue, FolderThatIsNotUtf8Fails) {
  auto bad = item("a");
  // The byte 0xff cannot occur in UTF-8, and JSON text has to be UTF-8, so the export returns an
  // error instead of a value.
  bad.save_dir = "/home/ann/\xff\xfe";
  auto value = export_item_value(bad);
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error(), "path contains invalid UTF-8 characters");
}

}  // namespace
}  // namespace nuvex::core::manager::helpers
