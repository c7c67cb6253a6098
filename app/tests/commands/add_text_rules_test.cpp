/*
 * Runs two table-driven suites and one plain test, all without an app or a Core. A row of kTyped
 * goes through typed_address and must give either an address or an error text. A row of kLinks
 * goes through extract_links and must give the listed words in their order. The plain test sends
 * the same kind of typed text through typed_download, which has to trim and refuse it in the same
 * way.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands/add/extract_links.hpp"
#include "app/commands/add/typed_address.hpp"

// The two text rules of the add commands: the typed address of add_url and the links of pasted
// text.
namespace nuvex::app::commands::add {
namespace {

struct TypedCase {
  std::string_view typed;
  std::string_view address;  // empty: refused with `error`
  std::string_view error;
};
// GoogleTest finds this by argument-dependent lookup and names a failing row by its typed text
// instead of dumping its bytes.
void PrintTo(const TypedCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class TypedAddress : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedAddress, IsTrimmedThenChecked) {
  const TypedCase& c = GetParam();
  auto got = typed_address(c.typed);
  if (c.address.empty()) {
    // The streamed `*got` is evaluated only when the assertion fails, which is just when there is
    // a value to read. The other branch reads `got.error()` on the same terms.
    ASSERT_FALSE(got.has_value()) << *got;
    EXPECT_EQ(got.error(), c.error);
  } else {
    ASSERT_TRUE(got.has_value()) << got.error();
    EXPECT_EQ(*got, c.address);
  }
}

const TypedCase kTyped[] = {
    {" \t\r\nhttps://h/f.zip \n\t", "https://h/f.zip", ""},
    {"\xC2\xA0https://h/f\xE3\x80\x80", "https://h/f", ""},  // U+00A0, U+3000
    {"", "", kEnterAnAddress},
    {" \t\n\xE2\x80\xA8", "", kEnterAnAddress},
    {"example.com/a.zip", "", kAddressMustStart},
    {"magnet:?xt=urn:btih:abc", "magnet:?xt=urn:btih:abc", ""},
    {"ftps://h/f", "ftps://h/f", ""},
    {"HTTP://H/F", "HTTP://H/F", ""},
    {"see: http://x/y", "see: http://x/y", ""},
    {"MAGNET:?xt=urn:btih:abc", "", kAddressMustStart},
    {"Magnet:?xt", "", kAddressMustStart},
};
INSTANTIATE_TEST_SUITE_P(Texts, TypedAddress, ::testing::ValuesIn(kTyped));

TEST(TypedDownload, HoldsOnlyTheAddressNameReferrerAndCredentials) {
  records::AddUrlArgs args{.url = "\t https://h/f.zip\n",
                           .referer = "",
                           .username = "",
                           .password = "secret",
                           .file_name = ""};
  auto download = typed_download(args);
  ASSERT_TRUE(download.has_value()) << download.error();
  core::manager::capture::NewDownload expected;
  expected.url = "https://h/f.zip";
  expected.referer = "";           // passed as it came
  expected.password = "secret";    // without a user name
  EXPECT_EQ(download->url, expected.url);
  EXPECT_EQ(download->referer, expected.referer);
  // Empty text means no value here: the user name and the file name must come out as nullopt, not
  // as an empty string.
  EXPECT_EQ(download->username, std::nullopt);
  EXPECT_EQ(download->password, expected.password);
  EXPECT_EQ(download->file_name, std::nullopt);
  EXPECT_FALSE(download->kind || download->save_dir || download->category || download->size || download->checksum);
  EXPECT_TRUE(download->description.empty() && download->headers.empty() && download->mirrors.empty());

  args.username = "user";
  args.file_name = "../name.zip";  // made safe where it names a file, not here
  download = typed_download(args);
  ASSERT_TRUE(download.has_value());
  EXPECT_EQ(download->username, "user");
  EXPECT_EQ(download->file_name, "../name.zip");

  // Nothing is left after trimming, so the address error must come out even though the user name
  // and file name are now filled in.
  args.url = " \t";
  EXPECT_EQ(typed_download(args).error(), kEnterAnAddress);
}

struct LinksCase {
  std::string_view text;
  std::vector<std::string> links;
};
void PrintTo(const LinksCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ExtractLinks : public ::testing::TestWithParam<LinksCase> {};

TEST_P(ExtractLinks, TakesTheWordsThatLookLikeLinksUnchanged) {
  std::vector<std::string> urls;
  for (const auto& entry : extract_links(GetParam().text)) {
    urls.push_back(entry.url);
    // Comparing with an entry that has just its url set makes the test fail if extract_links fills
    // in another field.
    nuvex::core::capture::BatchEntry only_the_address;
    only_the_address.url = entry.url;
    EXPECT_EQ(entry, only_the_address);
  }
  EXPECT_EQ(urls, GetParam().links);
}

const LinksCase kLinks[] = {
    {"", {}},
    {" \n\t ", {}},
    {"no links here, just words", {}},
    {"http://x/a,http://x/b", {"http://x/a,http://x/b"}},
    {"<http://x/a> \"http://x/a\" (http://x/a) http://x/a.", {"<http://x/a>", "\"http://x/a\"", "(http://x/a)", "http://x/a."}},
    {"Magnet:?xt=1 MAGNET:?xt=2 magnet:?xt=3 Magnet:x://y", {"magnet:?xt=3", "Magnet:x://y"}},
    {"magnet: :// a", {"magnet:", "://"}},
    {"foo+bar://q text://in-the-middle x-y://z", {"foo+bar://q", "text://in-the-middle", "x-y://z"}},
    {"http://x/a\xC2\xA0http://x/b\xE3\x80\x80http://x/c", {"http://x/a", "http://x/b", "http://x/c"}},
    {"http://x/a\nhttp://x/a\r\nhttp://x/a", {"http://x/a", "http://x/a", "http://x/a"}},
};
INSTANTIATE_TEST_SUITE_P(Texts, ExtractLinks, ::testing::ValuesIn(kLinks));

}  // namespace
}  // namespace nuvex::app::commands::add
