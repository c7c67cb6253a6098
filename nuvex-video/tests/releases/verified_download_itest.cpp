#include "nuvex-video/releases/verified_download.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "nuvex-video/releases/tool_clients.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/release_host/release_host.hpp"

namespace nuvex::video::releases {
namespace {

namespace fs = std::filesystem;
using testing::fixtures::TempDir;
using testing::release_host::FileFault;
using testing::release_host::ReleaseHost;
using tools::ToolKind;
using tools::ToolProgress;

std::string bytes_of(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
  return s;
}

std::string sha256_of(std::string_view bytes);

class VerifiedDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = ReleaseHost::start();
    ASSERT_TRUE(started.has_value()) << started.error();
    host_ = std::move(*started);
    auto sources = with_release_host(ToolSources{}, host_->base(), host_->ca_file()).value();
    clients_.emplace(tools_http_clients(std::nullopt, sources).value());
    dir_.emplace(TempDir::create("verified-download").value());
    host_->publish("yt-dlp/yt-dlp", "2025.11.12", {{"yt-dlp_linux", body_}});
    url_ = host_->download_url("yt-dlp/yt-dlp", "2025.11.12", "yt-dlp_linux");
  }

  std::expected<void, VideoError> download(std::string_view expected, std::stop_token stop = {}) {
    reports_.clear();
    return download_verified(clients_->download, url_, dest(), expected, ToolKind::yt_dlp, sink_, stop);
  }
  fs::path dest() const { return dir_->path() / ".yt-dlp.1-2-3.part"; }

  const std::string body_ = bytes_of(600'000);
  const std::string digest_ = sha256_of(body_);
  std::unique_ptr<ReleaseHost> host_;
  std::optional<ToolClients> clients_;
  std::optional<TempDir> dir_;
  std::string url_;
  std::vector<ToolProgress> reports_;
  const tools::ToolProgressSink sink_ = [this](const ToolProgress& p) { reports_.push_back(p); };
};

std::string sha256_of(std::string_view bytes) {
  auto dir = TempDir::create("sha").value();
  EXPECT_TRUE(testing::fixtures::write_text_file(dir / "f", bytes).has_value());
  return file_sha256(dir / "f").value();
}

TEST_F(VerifiedDownloadTest, AMatchingFileIsKeptAndMadeExecutable) {
  auto done = download(digest_);
  ASSERT_TRUE(done.has_value()) << done.error().message();
  EXPECT_EQ(file_sha256(dest()).value(), digest_);
  struct stat info {};
  ASSERT_EQ(::stat(dest().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  ASSERT_GE(reports_.size(), 3u);
  EXPECT_EQ(reports_.front(), (ToolProgress{ToolKind::yt_dlp, 0, body_.size()}));
  EXPECT_EQ(reports_.back(), (ToolProgress{ToolKind::yt_dlp, body_.size(), body_.size()}));
  EXPECT_EQ(host_->files_asked(), (std::vector<std::string>{"yt-dlp_linux"}));
}

TEST_F(VerifiedDownloadTest, DigestComparison) {
  std::string upper = digest_;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(download(upper).has_value()) << "upper-case digits are the same digest";

  for (const std::string& wrong : {digest_ + " ", digest_ + "\n", std::string(64, '0')}) {
    auto refused = download(wrong);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(),
              "checksum mismatch for yt-dlp_linux: expected " + wrong + ", got " + digest_);
    EXPECT_FALSE(fs::exists(dest())) << "a file that does not verify is removed";
  }
}

TEST_F(VerifiedDownloadTest, AChangedByteFailsTheDigestAndLeavesNoFile) {
  host_->fault_file("yt-dlp/yt-dlp", "2025.11.12", "yt-dlp_linux", FileFault::changed_byte, 1234);
  auto refused = download(digest_);
  ASSERT_FALSE(refused.has_value());
  const auto* mismatch = refused.error().get_if<VideoError::ChecksumMismatch>();
  ASSERT_NE(mismatch, nullptr) << refused.error().message();
  EXPECT_EQ(mismatch->file, "yt-dlp_linux");
  EXPECT_EQ(mismatch->expected, digest_);
  EXPECT_NE(mismatch->actual, digest_);
  EXPECT_EQ(mismatch->actual.size(), 64u);
  EXPECT_FALSE(fs::exists(dest()));
}

TEST_F(VerifiedDownloadTest, ACutBodyIsAnHttpErrorAndLeavesNoFile) {
  host_->fault_file("yt-dlp/yt-dlp", "2025.11.12", "yt-dlp_linux", FileFault::cut, 300'000);
  auto refused = download(digest_);
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().is<VideoError::Http>()) << refused.error().message();
  EXPECT_FALSE(fs::exists(dest()));
}

TEST_F(VerifiedDownloadTest, AStatusNamesTheAddressAsGivenAndTouchesNoFile) {
  ASSERT_TRUE(testing::fixtures::write_text_file(dest(), "earlier").has_value());
  const std::string missing = host_->download_url("yt-dlp/yt-dlp", "2025.11.12", "nothing");
  reports_.clear();
  auto refused = download_verified(clients_->download, missing, dest(), digest_, ToolKind::yt_dlp, sink_);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "HTTP status 404 for " + missing);
  EXPECT_EQ(testing::fixtures::read_text_file(dest()).value(), "earlier");
  EXPECT_TRUE(reports_.empty());
}

TEST_F(VerifiedDownloadTest, ARedirectLoopIsAnHttpErrorWithoutAFile) {
  host_->redirect_file("yt-dlp/yt-dlp", "2025.11.12", "yt-dlp_linux", url_);
  auto refused = download(digest_);
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().is<VideoError::Http>()) << refused.error().message();
  EXPECT_FALSE(fs::exists(dest()));
}

TEST_F(VerifiedDownloadTest, ABodyWithoutLengthReportsNoTotal) {
  host_->fault_file("yt-dlp/yt-dlp", "2025.11.12", "yt-dlp_linux", FileFault::chunked);
  ASSERT_TRUE(download(digest_).has_value());
  ASSERT_GE(reports_.size(), 2u);
  for (const ToolProgress& p : reports_) EXPECT_EQ(p.total, std::nullopt);
  EXPECT_EQ(reports_.back().downloaded, body_.size());
}

TEST_F(VerifiedDownloadTest, AStopEndsAStalledDownloadAndLeavesThePartForTheCleanUp) {
  host_->fault_file("yt-dlp/yt-dlp", "2025.11.12", "yt-dlp_linux", FileFault::stalled, 1000);
  std::stop_source stop;
  std::promise<void> first_report;
  const tools::ToolProgressSink stop_after_start = [&](const ToolProgress& p) {
    if (p.downloaded == 0) first_report.set_value();
  };
  auto running = std::async(std::launch::async, [&] {
    return download_verified(clients_->download, url_, dest(), digest_, ToolKind::yt_dlp, stop_after_start,
                             stop.get_token());
  });
  ASSERT_EQ(first_report.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  ASSERT_TRUE(host_->storage().wait_for_stalls(1));
  stop.request_stop();
  auto stopped = running.get();
  ASSERT_FALSE(stopped.has_value());
  EXPECT_TRUE(stopped.error().is<VideoError::Cancelled>()) << stopped.error().message();
  EXPECT_TRUE(fs::exists(dest()));
  host_->release_stalls();
}

TEST_F(VerifiedDownloadTest, AnAddressEndingInASlashNamesNoFileInAMismatch) {
  host_->host().serve("/o/n/releases/download/t/", testing::http_server::Content::of("abc"));
  const std::string url = host_->host().url("/o/n/releases/download/t/");
  auto refused = download_verified(clients_->download, url, dest(), digest_, ToolKind::yt_dlp, sink_);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "checksum mismatch for : expected " + digest_ + ", got " + sha256_of("abc"));
}

TEST_F(VerifiedDownloadTest, AnEmptyBodyVerifiesOnlyAgainstTheEmptyDigest) {
  host_->publish("o/n", "t", {{"empty", ""}});
  const std::string url = host_->download_url("o/n", "t", "empty");
  ASSERT_TRUE(download_verified(clients_->download, url, dest(), file_sha256("/dev/null").value(), ToolKind::deno,
                                sink_)
                  .has_value());
  EXPECT_EQ(fs::file_size(dest()), 0u);
  EXPECT_EQ(reports_, (std::vector<ToolProgress>{{ToolKind::deno, 0, 0}, {ToolKind::deno, 0, 0}}));
}

}  // namespace
}  // namespace nuvex::video::releases
