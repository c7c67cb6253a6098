/*
 * Gives read_import_entries either a JSON object with an items array or plain lines of links, and
 * compares the entries it returns. Text that is JSON of another shape yields nothing and is not
 * retried as lines. Entries read from lines carry a URL alone, which is what address() builds.
 */
#include "nuvex-core/manager/helpers/import_entries.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nuvex::core::manager::helpers {
namespace {

using Entries = std::vector<ImportEntry>;

ImportEntry address(std::string url) { return {std::move(url), std::nullopt, std::nullopt, std::nullopt}; }

TEST(ReadImportEntries, AListFileGivesItsItemsWithATextUrl) {
  // A wrongly typed optional field counts as absent: fileName 7 and saveDir null leave the second
  // item with its URL. Items without a text url, and the bare string, are dropped.
  const std::string text = R"({"app":"nuvex","version":1,"items":[
      {"url":"https://a.test/1.zip","fileName":"one.zip","saveDir":"/dl","description":"first","kind":"http"},
      {"url":"https://a.test/2.zip","fileName":7,"saveDir":null},
      {"url":5},
      "https://a.test/3.zip",
      {"fileName":"no address"}]})";
  EXPECT_EQ(read_import_entries(text),
            (Entries{{"https://a.test/1.zip", "one.zip", "/dl", "first"}, address("https://a.test/2.zip")}));
}

TEST(ReadImportEntries, OtherJsonGivesNoneWhileTheSameAddressesAsLinesGiveAll) {
  // These three texts contain ://, so reading them as lines would have produced entries.
  EXPECT_EQ(read_import_entries(R"(["https://a.test/1","magnet:?xt=urn:btih:abc"])"), Entries{});
  EXPECT_EQ(read_import_entries(R"({"items":{"url":"https://a.test/1"}})"), Entries{});
  EXPECT_EQ(read_import_entries(R"("https://a.test/1")"), Entries{});
  EXPECT_EQ(read_import_entries("https://a.test/1\nmagnet:?xt=urn:btih:abc"),
            (Entries{address("https://a.test/1"), address("magnet:?xt=urn:btih:abc")}));
}

TEST(ReadImportEntries, LinesAreTrimmedCrlfIsDroppedAndNonLinksAreSkipped) {
  // Trimming touches the ends only, so the space in "x y" survives; example.com/file.zip has no
  // :// and is skipped.
  const Entries expected{address("https://a.test/x y"), address("magnet:?xt=urn:btih:abc"), address("ftp://f.test/file")};
  EXPECT_EQ(read_import_entries("  https://a.test/x y  \nmagnet:?xt=urn:btih:abc\nftp://f.test/file\n"
                                "example.com/file.zip\nMagnet:?xt=urn:btih:def\n\n"),
            expected);
  EXPECT_EQ(read_import_entries("  https://a.test/x y  \r\nmagnet:?xt=urn:btih:abc\r\nftp://f.test/file\r\n"
                                "example.com/file.zip\r\nMagnet:?xt=urn:btih:def\r\n"),
            expected);
  EXPECT_EQ(read_import_entries(""), Entries{});
}

}  // namespace
}  // namespace nuvex::core::manager::helpers
