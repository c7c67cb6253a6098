/*
 * Checks which download links are picked out of copied text. One table drives most of it: each row
 * gives a text, the links expected in order of appearance and the file extensions that count. A
 * separate test covers the upper limit on the number of links.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuvex-core/clipboard/clipboard_links.hpp"

namespace nuvex::core::clipboard {
namespace {

struct LinksCase {
  const char* name;
  std::string text;
  std::vector<std::string> expected;
  // Rows that leave this out use these three; an entry has no leading dot, and ".zip" matches
  // nothing.
  std::vector<std::string> extensions = {"exe", "jpg", "zip"};
};

class ClipboardLinks : public ::testing::TestWithParam<LinksCase> {};

TEST_P(ClipboardLinks, FindsTheDownloadLinks) {
  EXPECT_EQ(clipboard_links(GetParam().text, GetParam().extensions), GetParam().expected);
}

// Brackets, commas and semicolons are trimmed from a word's ends, but a final full stop is not,
// and it shields the bracket before it. So "a.zip)." has no listed extension and is dropped, while
// a magnet link, which needs no extension, is kept with its ")." attached. Only neighbouring
// repeats collapse: a, a, b, a gives a, b, a.
const LinksCase kCases[] = {
    {"FilesByExtensionInAnyCase", "get https://a.test/setup.exe and https://a.test/photo.JPG now",
     {"https://a.test/setup.exe", "https://a.test/photo.JPG"}},
    {"PagesAreNotFiles", "https://a.test/index https://a.test/about.html https://a.test/", {}},
    {"SentenceEndKeepsParenthesisAndFullStop", "(see https://a.test/a.zip).", {}},
    {"SentenceEndIsKeptWhole", "(magnet:?xt=urn:btih:abc). and https://a.test/b.zip",
     {"magnet:?xt=urn:btih:abc).", "https://a.test/b.zip"}},
    {"BracketsAreTrimmed", "(https://a.test/a.zip) [https://a.test/b.zip] https://a.test/c.zip,;",
     {"https://a.test/a.zip", "https://a.test/b.zip", "https://a.test/c.zip"}},
    {"QueryNamesDoNotCount", "https://a.test/get?file=a.zip https://a.test/get.zip?token=1 https://a.test/x.exe#top",
     {"https://a.test/get.zip?token=1", "https://a.test/x.exe#top"}},
    {"MagnetWhateverFollows", "magnet:?xt=urn:btih:abc magnet:?anything", {"magnet:?xt=urn:btih:abc", "magnet:?anything"}},
    {"SchemeMustBeLowerCaseAndPresent", "HTTPS://a.test/a.zip Https://a.test/b.zip a.test/c.zip www.a.test/d.zip", {}},
    {"FtpCountsOtherSchemesDoNot", "ftp://a.test/a.zip file:///tmp/a.zip sftp://a.test/a.zip", {"ftp://a.test/a.zip"}},
    {"SeparatedByQuotesAndAngles", "<a href=\"https://a.test/a.zip\">'https://a.test/b.zip'</a>",
     {"https://a.test/a.zip", "https://a.test/b.zip"}},
    {"UnicodeWhiteSpaceSeparates", "https://a.test/a.zip\u00a0https://a.test/b.zip\u3000x",
     {"https://a.test/a.zip", "https://a.test/b.zip"}},
    {"AdjacentRepeatsCollapse", "https://a.test/a.zip https://a.test/a.zip https://a.test/b.zip https://a.test/a.zip",
     {"https://a.test/a.zip", "https://a.test/b.zip", "https://a.test/a.zip"}},
    {"BadAddressIsDropped", "https://a%zz.test/a.zip http://[::1/a.zip https://a.test/ok.zip", {"https://a.test/ok.zip"}},
    {"EmptyListLeavesMagnets", "https://a.test/a.zip magnet:?xt=1", {"magnet:?xt=1"}, {}},
    {"DottedEntryIsNotStripped", "https://a.test/a.zip", {}, {".zip"}},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ClipboardLinks, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Of links 0 to 249 the first 200 are kept, so the last one is 199.
TEST(ClipboardLinksLimit, StopsAtTwoHundred) {
  std::string text;
  for (int i = 0; i < 250; ++i) text += "https://a.test/" + std::to_string(i) + ".zip\n";
  const std::vector<std::string> links = clipboard_links(text, {"zip"});
  ASSERT_EQ(links.size(), kMaxClipboardLinks);
  EXPECT_EQ(links.front(), "https://a.test/0.zip");
  EXPECT_EQ(links.back(), "https://a.test/199.zip");
}

}  // namespace
}  // namespace nuvex::core::clipboard
