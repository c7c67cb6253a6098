/*
 * Checks update_ytdlp, which installs the published yt-dlp unless the managed copy already comes
 * from that archive and still runs. The tests publish a release, place a copy with or without an
 * install record, and compare the returned ToolUpdate: NotManaged, UpToDate, or Updated with the
 * versions before and after. What ties a copy to a release is the archive digest kept in
 * yt-dlp.json, not the version the program prints. The last test calls installed_ytdlp_sha256
 * directly to show where that digest is taken from.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "nuvex-video/tools/install_record.hpp"
#include "testing/fixtures/eventually.hpp"
#include "tool_host.hpp"

namespace nuvex::video::service {
namespace {

using namespace std::chrono_literals;
using errors::VideoError;
using testing::fixtures::eventually;
using tools::ToolSource;
namespace tool_update = tools::tool_update;

class UpdateYtdlpTest : public ::testing::Test, public ToolHost {
 protected:
  // A managed unpacked build in "yt-dlp-old" whose record holds `digest`.
  void managed_unpacked(testing::fake_tools::FakeTool program, const std::string& digest) {
    fs::create_directories(at("tools/yt-dlp-old"));
    fake("tools/yt-dlp-old/yt-dlp_linux", std::move(program));
    // Folder and program name have to match where the fake was just written; a record whose
    // program is not there is passed over.
    const tools::YtDlpInstall record{"yt-dlp-old", "yt-dlp_linux", digest, "old"};
    ASSERT_TRUE(testing::fixtures::write_text_file(at("tools/yt-dlp.json"), tools::install_record_text(record)));
  }
  static std::string upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }
};

TEST_F(UpdateYtdlpTest, ACopyNotOurOwnIsLeftAloneUnrunAndUnasked) {
  // The 2020 date would look outdated if it were read; the start counts at the end show that it is
  // not.
  fake("custom/yt-dlp", {.out = "2020.01.01\n"});
  auto custom = tools(configured([&](VideoConfig& c) { c.ytdlp_path = at("custom/yt-dlp"); })).update_ytdlp();
  ASSERT_TRUE(custom.has_value()) << custom.error().message();
  EXPECT_EQ(*custom, tools::ToolUpdate(tool_update::NotManaged{ToolSource::custom, at("custom/yt-dlp").string()}));

  fake("bin/yt-dlp", {.out = "2020.01.01\n"});
  // Drops the custom path on the existing service, so the lookup now falls through to the copy on
  // PATH.
  tools().set_config({});
  auto system = tools().update_ytdlp();
  ASSERT_TRUE(system.has_value()) << system.error().message();
  EXPECT_EQ(*system, tools::ToolUpdate(tool_update::NotManaged{ToolSource::system, at("bin/yt-dlp").string()}));
  EXPECT_EQ(starts_of("custom/yt-dlp") + starts_of("bin/yt-dlp"), 0u);
  EXPECT_TRUE(host_->requests().empty());
}

TEST_F(UpdateYtdlpTest, WithoutAnyYtdlpTheReleaseIsInstalledFromNothing) {
  publish_ytdlp();
  auto update = tools().update_ytdlp();
  ASSERT_TRUE(update.has_value()) << update.error().message();
  // nullopt as the old version: there was no copy to ask.
  EXPECT_EQ(*update, tools::ToolUpdate(tool_update::Updated{std::nullopt, "2025.11.12"}));
  EXPECT_EQ(tools().locate(ToolKind::yt_dlp, tools().config()).source, ToolSource::managed);
}

TEST_F(UpdateYtdlpTest, AWorkingCopyWithThePublishedDigestInAnotherCaseIsUpToDate) {
  const std::string digest = publish_ytdlp(fake_bytes("yt-dlp"));
  // The copy prints 2025.11.01 while the release's program is 2025.11.12. UpToDate with the older
  // date shows that the digests decide, compared without regard to case.
  managed_unpacked({.out = "2025.11.01\n"}, upper(digest));
  auto update = tools().update_ytdlp();
  ASSERT_TRUE(update.has_value()) << update.error().message();
  EXPECT_EQ(*update, tools::ToolUpdate(tool_update::UpToDate{"2025.11.01"}));
  EXPECT_EQ(asked(kYtdlpZip), 0u) << "nothing downloaded";
}

TEST_F(UpdateYtdlpTest, AMatchingCopyThatDoesNotRunIsReplaced) {
  const std::string digest = publish_ytdlp(fake_bytes("yt-dlp"));
  // The digest matches, but exit code 1 means the copy does not work. Its version counts as
  // unread, so Updated carries nullopt for the old one in spite of the printed date.
  managed_unpacked({.out = "2025.11.01\n", .exit_code = 1}, digest);
  auto update = tools().update_ytdlp();
  ASSERT_TRUE(update.has_value()) << update.error().message();
  EXPECT_EQ(*update, tools::ToolUpdate(tool_update::Updated{std::nullopt, "2025.11.12"}));
  EXPECT_EQ(asked(kYtdlpZip), 1u);
}

TEST_F(UpdateYtdlpTest, AMatchingCopyThatHangsIsReplacedAtTheLimit) {
  const std::string digest = publish_ytdlp(fake_bytes("yt-dlp"));
  managed_unpacked({.out = "2025.11.01\n", .hang = true}, digest);
  VideoTools& service = tools();
  auto update = std::async(std::launch::async, [&] { return service.update_ytdlp(); });
  // Two runs hang: the version read, then the "--version" check; each ends at its minute.
  for (std::size_t run = 1; run <= 2; ++run) {
    ASSERT_TRUE(eventually([&] { return starts_of("tools/yt-dlp-old/yt-dlp_linux") == run; }));
    // Time may move only once the run is blocked on the clock; an earlier advance could pass
    // before its limit was set, and the wait would then never end.
    ASSERT_TRUE(clock_.wait_blocked(1));
    clock_.advance(60s);
  }
  auto outcome = update.get();
  ASSERT_TRUE(outcome.has_value()) << outcome.error().message();
  EXPECT_EQ(*outcome, tools::ToolUpdate(tool_update::Updated{std::nullopt, "2025.11.12"}));
}

TEST_F(UpdateYtdlpTest, ASingleFileCopyIsInstalledAgainWhileTheUnpackedBuildIsPublished) {
  const std::string program = fake_bytes("yt-dlp");
  publish_ytdlp(program);
  ASSERT_TRUE(testing::fixtures::write_text_file(at("tools/yt-dlp"), program));
  // The copy must be executable for its version to be read, which is where the first 2025.11.12 in
  // the result comes from.
  fs::permissions(at("tools/yt-dlp"), fs::perms::owner_all);
  auto update = tools().update_ytdlp();
  ASSERT_TRUE(update.has_value()) << update.error().message();
  EXPECT_EQ(*update, tools::ToolUpdate(tool_update::Updated{"2025.11.12", "2025.11.12"}))
      << "the single file's digest is never the archive's, though the programs are the same";
  EXPECT_EQ(asked(kYtdlpZip), 1u);
}

TEST_F(UpdateYtdlpTest, ANewCopyWhoseVersionCannotBeReadReportsTheTag) {
  // The freshly installed program exits with 3, so its version is unknown and the release tag
  // stands in for it.
  publish_ytdlp(fake_bytes("yt-dlp", {.out = "", .exit_code = 3}));
  auto update = tools().update_ytdlp();
  ASSERT_TRUE(update.has_value()) << update.error().message();
  EXPECT_EQ(*update, tools::ToolUpdate(tool_update::Updated{std::nullopt, kYtdlpTag}));
}

TEST(InstalledYtdlpDigest, TheRecordWhenItsProgramIsThereElseTheSingleFile) {
  ToolHost t;
  const fs::path folder = t.at("tools");
  EXPECT_EQ(installed_ytdlp_sha256(folder), std::nullopt);
  // Without a record the digest is computed from the bytes of the single file itself.
  ASSERT_TRUE(testing::fixtures::write_text_file(folder / "yt-dlp", "single"));
  EXPECT_EQ(installed_ytdlp_sha256(folder), rh::sha256_of("single"));
  const tools::YtDlpInstall record{"yt-dlp-x", "yt-dlp_linux", "ABC", "x"};
  ASSERT_TRUE(testing::fixtures::write_text_file(folder / "yt-dlp.json", tools::install_record_text(record)));
  EXPECT_EQ(installed_ytdlp_sha256(folder), rh::sha256_of("single")) << "the record's program is missing";
  // Once the folder and program exist the record wins over the single file, which is still there.
  // "ABC" comes back unchanged: it is neither checked against the program's bytes nor brought to
  // one case, so a caller comparing digests has to ignore case.
  fs::create_directories(folder / "yt-dlp-x");
  ASSERT_TRUE(testing::fixtures::write_text_file(folder / "yt-dlp-x" / "yt-dlp_linux", "unpacked"));
  EXPECT_EQ(installed_ytdlp_sha256(folder), "ABC") << "as stored";
}

}  // namespace
}  // namespace nuvex::video::service
