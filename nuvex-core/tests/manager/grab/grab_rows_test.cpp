#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "nuvex-base/text/decimal.hpp"
#include "nuvex-core/manager/grab/grabbed_download.hpp"
#include "nuvex-core/manager/grab/size_lookup.hpp"

namespace nuvex::core::manager::grab {
namespace {

using std::filesystem::path;

struct FolderCase {
  const char* name;
  std::string url;
  std::optional<path> save_dir;
  bool keep;
  std::optional<path> folder;
};

class GrabbedFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(GrabbedFolder, FollowsTheFolderRules) {
  const FolderCase& c = GetParam();
  EXPECT_EQ(grabbed_folder(c.url, c.save_dir, c.keep), c.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GrabbedFolder,
    ::testing::Values(FolderCase{"no_save_dir", "http://h.test/pub/f.zip", std::nullopt, true, std::nullopt},
                      FolderCase{"flat", "http://h.test/pub/f.zip", path("/S"), false, path("/S")},
                      FolderCase{"decoded_segments", "http://h.test:8080/pub/a%20b/file.zip", path("/S"), true,
                                 path("/S/h.test/pub/a b")},
                      FolderCase{"empty_segment", "http://h.test/a//b/f.zip", path("/S"), true, path("/S/h.test/a/download/b")},
                      FolderCase{"top_file", "http://h.test/f.zip", path("/S"), true, path("/S/h.test")},
                      FolderCase{"decoded_slash", "http://h.test/docs/2024%2F05/r.pdf", path("/S"), true,
                                 path("/S/h.test/docs/2024_05")},
                      FolderCase{"encoded_dot_dot_resolved_by_the_parser", "http://h.test/a/%2E%2E/f.zip", path("/S"),
                                 true, path("/S/h.test")},
                      FolderCase{"decoded_dot_dot_and_slash_stay_one_folder", "http://h.test/..%2F..%5Cx/f.zip",
                                 path("/S"), true, path("/S/h.test/.._.._x")},
                      FolderCase{"dot_dot_host", "http://../f.zip", path("/S"), true, path("/S/download")},
                      FolderCase{"unparsable", "not a url", path("/S"), true, path("/S")}),
    [](const auto& info) { return std::string(info.param.name); });

// The size lookups read Content-Length through parse_decimal: these are their rows.
TEST(ContentLengthSize, DigitsWithOnePlusWithin64Bits) {
  EXPECT_EQ(text::parse_decimal("512"), 512u);
  EXPECT_EQ(text::parse_decimal("+42"), 42u);
  EXPECT_EQ(text::parse_decimal("18446744073709551615"), UINT64_MAX);
  for (const char* bad : {"-1", "4 2", "", "+", "++1", "18446744073709551616", " 1", "0x10"}) {
    EXPECT_EQ(text::parse_decimal(bad), std::nullopt) << bad;
  }
}

TEST(GrabbedDownload, CredentialsAndCookiesOnlyOnTheStartSite) {
  GrabContext context;
  context.project_id = "p1";
  context.config.cookies = "sid=1";
  context.config.login = grabber::Login{"", "pw", std::nullopt, {}};
  context.start = *url::Url::parse("https://www.site.test/index.html");
  const grabber::FoundFile same{"https://cdn.site.test/a.zip", "a.zip", 7, "application/zip", "https://www.site.test/", 1};
  const capture::NewDownload d = grabbed_download(same, context);
  EXPECT_EQ(d.url, same.url);
  EXPECT_EQ(d.file_name, "a.zip");
  EXPECT_EQ(d.size, 7u);
  EXPECT_EQ(d.referer, "https://www.site.test/");
  EXPECT_EQ(d.cookies, "sid=1");
  EXPECT_EQ(d.username, "") << "the user name is not tested for being empty";
  EXPECT_EQ(d.password, "pw");
  EXPECT_EQ(d.grabber_project, "p1");
  EXPECT_EQ(d.save_dir, std::nullopt);

  grabber::FoundFile other = same;
  other.url = "https://other.test/a.zip";
  const capture::NewDownload o = grabbed_download(other, context);
  EXPECT_EQ(o.cookies, std::nullopt);
  EXPECT_EQ(o.username, std::nullopt);
  EXPECT_EQ(o.password, std::nullopt);

  context.config.login->form_url = "https://www.site.test/login";
  EXPECT_EQ(grabbed_download(same, context).username, std::nullopt) << "a form login is no download login";
}

}  // namespace
}  // namespace nuvex::core::manager::grab
