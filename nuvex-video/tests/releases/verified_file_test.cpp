#include "nuvex-video/releases/verified_file.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "nuvex-video/releases/extracted_members.hpp"
#include "nuvex-video/releases/verified_download.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::video::releases {
namespace {

using testing::fixtures::read_text_file;
using testing::fixtures::TempDir;
using testing::fixtures::write_text_file;
using tools::ToolKind;
using tools::ToolProgress;

constexpr std::string_view kEmptySha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

struct ReportCase {
  const char* name;
  std::vector<std::size_t> pieces;  // sizes of the pieces, in order
  std::optional<std::uint64_t> total;
  std::vector<std::uint64_t> reports;
};

class ProgressReports : public ::testing::TestWithParam<ReportCase> {};

// Reports follow piece boundaries: at the start, once 256 KiB more arrived, and at the end.
TEST_P(ProgressReports, ComeAtStartStepsAndEnd) {
  const ReportCase& c = GetParam();
  auto dir = TempDir::create("verified-file").value();
  std::vector<ToolProgress> seen;
  const tools::ToolProgressSink sink = [&](const ToolProgress& p) { seen.push_back(p); };
  auto file = VerifiedFile::create(dir / "f", ToolKind::deno, c.total, sink);
  ASSERT_TRUE(file.has_value());
  std::uint64_t written = 0;
  for (const std::size_t size : c.pieces) {
    ASSERT_TRUE(file->write(std::string(size, 'x')).has_value());
    written += size;
  }
  ASSERT_TRUE(file->finish().has_value());
  std::vector<std::uint64_t> counts;
  for (const ToolProgress& p : seen) {
    counts.push_back(p.downloaded);
    EXPECT_EQ(p.tool, ToolKind::deno);
    EXPECT_EQ(p.total, c.total);
  }
  EXPECT_EQ(counts, c.reports);
  EXPECT_EQ(std::filesystem::file_size(dir / "f"), written);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, ProgressReports,
    ::testing::Values(ReportCase{"empty", {}, 0, {0, 0}},
                      ReportCase{"exactly_one_step_in_one_piece", {262'144}, 262'144, {0, 262'144, 262'144}},
                      ReportCase{"one_byte_short_of_a_step", {262'143}, 262'143, {0, 262'143}},
                      ReportCase{"pieces_of_100000", {100'000, 100'000, 100'000, 100'000, 100'000, 100'000, 50'000},
                                 650'000, {0, 300'000, 600'000, 650'000}},
                      ReportCase{"one_byte_pieces_cross_the_step_exactly", std::vector<std::size_t>(262'145, 1),
                                 std::nullopt, {0, 262'144, 262'145}},
                      ReportCase{"no_length_no_total", {10, 20}, std::nullopt, {0, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VerifiedFile, IsPrivateUntilVerifiedAndOverwritesFromTheStart) {
  auto dir = TempDir::create("verified-file").value();
  ASSERT_TRUE(write_text_file(dir / "f", std::string(1000, 'o')).has_value());
  const tools::ToolProgressSink none;
  auto file = VerifiedFile::create(dir / "f", ToolKind::yt_dlp, std::nullopt, none);
  ASSERT_TRUE(file.has_value());
  ASSERT_TRUE(file->write("new").has_value());
  auto digest = file->finish();
  ASSERT_TRUE(digest.has_value());
  EXPECT_EQ(*digest, "11507a0e2f5e69d5dfa40a62a1bd7b6ee57e6bcd85c67c9b8431b36fff21c437");
  EXPECT_EQ(read_text_file(dir / "f").value(), "new");
  struct stat info {};
  ASSERT_EQ(::stat((dir / "f").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "an unverified file is never executable";
}

TEST(FileSha256, EmptyAndMissingFiles) {
  auto dir = TempDir::create("file-sha256").value();
  ASSERT_TRUE(write_text_file(dir / "empty", "").has_value());
  EXPECT_EQ(file_sha256(dir / "empty").value(), kEmptySha256);
  const auto missing = file_sha256(dir / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
}

TEST(ExtractedMembers, AreMovedIntoPlaceOverOlderCopies) {
  auto dir = TempDir::create("members").value();
  ASSERT_TRUE(write_text_file(dir / "ffmpeg", "old").has_value());
  ASSERT_TRUE(write_text_file(dir / ".ffmpeg.1-2-3.part", "new ffmpeg").has_value());
  ASSERT_TRUE(write_text_file(dir / ".ffprobe.1-2-4.part", "new ffprobe").has_value());
  const std::vector<std::string> wanted{"ffmpeg", "ffprobe"};
  auto installed = install_extracted_members(
      {{"ffmpeg", dir / ".ffmpeg.1-2-3.part"}, {"ffprobe", dir / ".ffprobe.1-2-4.part"}}, wanted, dir.path());
  ASSERT_TRUE(installed.has_value()) << installed.error().message();
  EXPECT_EQ(read_text_file(dir / "ffmpeg").value(), "new ffmpeg");
  EXPECT_EQ(read_text_file(dir / "ffprobe").value(), "new ffprobe");
  EXPECT_FALSE(std::filesystem::exists(dir / ".ffmpeg.1-2-3.part"));
}

TEST(ExtractedMembers, AMissingMemberIsNamedAndNoStagingFileStays) {
  auto dir = TempDir::create("members").value();
  ASSERT_TRUE(write_text_file(dir / ".ffmpeg.1-2-3.part", "new ffmpeg").has_value());
  const std::vector<std::string> wanted{"ffmpeg", "ffprobe"};
  auto installed = install_extracted_members({{"ffmpeg", dir / ".ffmpeg.1-2-3.part"}}, wanted, dir.path());
  ASSERT_FALSE(installed.has_value());
  EXPECT_EQ(installed.error().message(), "archive error: ffprobe not found in archive");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace nuvex::video::releases
