/*
 * Installs yt-dlp from a release host and checks the returned path, the folder contents, the
 * record, the progress reports and the log. The fixture loads an unpacked-build zip and a
 * single-file program; a test chooses which of them the checksum file lists and which are served,
 * then calls install(). That choice decides the path taken: the zip when it is listed, the single
 * file when the zip is unlisted or fails while the single file is listed, and an error otherwise.
 * A stop ends the install without the fallback.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "install_host.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-video/installs/ytdlp_release.hpp"
#include "nuvex-video/releases/tool_sources.hpp"
#include "nuvex-video/tools/install_record.hpp"
#include "nuvex-video/tools/leftovers.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/fixtures/zip/zip_fixture.hpp"

namespace nuvex::video::installs {
namespace {

namespace rh = testing::release_host;
using rh::ArchiveMember;
using rh::member_file;
using rh::member_folder;
using rh::member_link;
using testing::fixtures::read_text_file;
using testing::fixtures::write_text_file;

const std::string kNightly = "yt-dlp/yt-dlp-nightly-builds";
// The tag also names the install folder, and the packed program prints it as its version, so the
// expected texts below depend on this value.
const std::string kTag = "2023.03.04";

class YtDlpInstallTest : public InstallHostTest {
 protected:
  // A failed ASSERT in the base SetUp returns from that function alone, so the check keeps this
  // one from going on with a half-built fixture.
  void SetUp() override {
    InstallHostTest::SetUp();
    if (HasFatalFailure()) return;
    zip_ = rh::ytdlp_unpacked_zip().value();
    single_ = rh::ytdlp_single_file().value();
  }

  // Publishes `files` with a "SHA2-256SUMS" listing `listed` (name to bytes whose digest it gives).
  void publish(const std::vector<std::pair<std::string, std::string>>& listed, std::vector<rh::ReleaseFile> files,
               const std::string& repo = kNightly) {
    // The listing and the served files are separate arguments, so a test can list a digest of
    // other bytes, list a file that is not served, or serve one that is not listed. The digest
    // comes from the bytes in `listed`, never from those in `files`.
    std::vector<rh::Listed> lines;
    for (const auto& [name, bytes] : listed) lines.push_back({name, rh::sha256_of(bytes)});
    files.push_back({"SHA2-256SUMS", rh::sha256sum_lines(lines)});
    host_->publish(repo, kTag, files);
  }
  void publish_both() { publish({{"yt-dlp_linux.zip", zip_}, {"yt-dlp_linux", single_}}, {{"yt-dlp_linux.zip", zip_}, {"yt-dlp_linux", single_}}); }

  std::expected<fs::path, VideoError> install(bool nightly = true) {
    // Reports are cleared so that a second install in one test is judged by its own progress.
    reports_.clear();
    return install_or_update_ytdlp(clients(), sources_, tools(), nightly, sink_);
  }

  // Returns the warn-level messages in logged order. They stand for the fallback to the single
  // file: empty means that it was not announced.
  std::vector<std::string> warnings() {
    std::vector<std::string> out;
    for (const auto& record : log_.sink().records()) {
      if (record.level == log::Level::warn) out.push_back(record.message);
    }
    return out;
  }

  std::string zip_;
  std::string single_;
  log::CapturedLog log_;
};

TEST_F(YtDlpInstallTest, TheUnpackedBuildGoesIntoItsOwnFolderWithItsRecord) {
  publish_both();
  auto installed = install();
  ASSERT_TRUE(installed.has_value()) << installed.error().message();
  EXPECT_EQ(*installed, tools() / "yt-dlp-2023.03.04" / "yt-dlp_linux");
  EXPECT_EQ(mode_of(*installed), 0755u);
  // Only the execute bits are compared, as the mask 0111 drops read and write: the shared library
  // must have all three and the data archive none.
  EXPECT_EQ(mode_of(tools() / "yt-dlp-2023.03.04" / "_internal" / "libpython3.so") & 0111, 0111u);
  EXPECT_EQ(mode_of(tools() / "yt-dlp-2023.03.04" / "_internal" / "base_library.zip") & 0111, 0u);
  EXPECT_EQ(read_text_file(*installed).value(), single_);
  // The record's digest is that of the downloaded zip, not of the program inside it. The text is
  // compared whole, so key order, indentation and the absent final newline count as well.
  EXPECT_EQ(read_text_file(tools() / "yt-dlp.json").value(),
            "{\n  \"dir\": \"yt-dlp-2023.03.04\",\n  \"exe\": \"yt-dlp_linux\",\n  \"sha256\": \"" + rh::sha256_of(zip_) +
                "\",\n  \"tag\": \"2023.03.04\"\n}");
  // With the zip installed, the single file is never requested, although it is listed and served.
  EXPECT_EQ(host_->files_asked(), (std::vector<std::string>{"SHA2-256SUMS", "yt-dlp_linux.zip"}));
  const std::vector<std::string> shape = report_shape();
  const std::string size = std::to_string(zip_.size());
  // Five is the two opening reports plus the three closing ones. Asserting it first keeps shape[1]
  // and end() - 3 in range and stops the two groups from overlapping.
  ASSERT_GE(shape.size(), 5u);
  EXPECT_EQ(shape.front(), "yt-dlp:0-");
  EXPECT_EQ(shape[1], "yt-dlp:0/" + size);
  EXPECT_EQ(std::vector<std::string>(shape.end() - 3, shape.end()),
            (std::vector<std::string>{"yt-dlp:" + size + "/" + size, "yt-dlp:0-", "yt-dlp:0-"}));
  EXPECT_TRUE(log_.contains("installing yt-dlp (unpacked build)"));
  EXPECT_TRUE(warnings().empty());
  EXPECT_EQ(folder_listing(tools()).size(), 6u) << "folder, program, support folder and files, record; no archive";
}

// The first line the program prints for "--version".
std::string version_of(const fs::path& program) {
  // Stays empty when the shell cannot be started or the program prints nothing, so a caller
  // comparing with a version fails plainly.
  std::string line;
  // The single quotes keep a path with spaces as one shell word, and error output is discarded so
  // that it cannot mix with the test's own.
  if (FILE* out = ::popen(("'" + program.string() + "' --version 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    // fgets stops at the first newline or after 255 characters, whichever comes first.
    if (std::fgets(buffer, sizeof buffer, out) != nullptr) line = buffer;
    ::pclose(out);
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

TEST_F(YtDlpInstallTest, TheInstalledCopyRuns) {
  publish_both();
  auto installed = install();
  ASSERT_TRUE(installed.has_value()) << installed.error().message();
  EXPECT_EQ(version_of(*installed), "2023.03.04") << "Debian's yt-dlp, as the fixture packs it";
}

// A stop while the archive arrives ends the install; the part it leaves is what the next start
// removes, and the tools folder is then as before.
TEST_F(YtDlpInstallTest, AStoppedInstallLeavesOnlyWhatTheNextStartRemoves) {
  publish_both();
  fs::create_directories(tools());
  ASSERT_TRUE(write_text_file(tools() / "ffmpeg", "ffmpeg").has_value());
  // Taken after ffmpeg is written, so the comparisons below also show that an unrelated tool
  // survives the stop and the cleanup.
  const FolderListing before = folder_listing(tools());
  std::stop_source stop;
  // The opening report has no total, so the stop is not requested until a size is known, which
  // places it inside the download.
  const tools::ToolProgressSink stopping = [&](const tools::ToolProgress& p) {
    if (p.total) stop.request_stop();  // the download's first report
  };
  // Called directly because install() passes neither this sink nor a stop token.
  auto installed = install_or_update_ytdlp(clients(), sources_, tools(), true, stopping, stop.get_token());
  ASSERT_FALSE(installed.has_value());
  EXPECT_TRUE(installed.error().is<VideoError::Cancelled>()) << installed.error().message();
  EXPECT_TRUE(warnings().empty()) << "a stop is no reason to try the single file";
  // Cleanup runs before the comparison because the stopped download may leave its part in the
  // folder.
  tools::cleanup_tool_leftovers(tools());
  EXPECT_EQ(folder_listing(tools()), before);
  // With the stop already requested before the call, the folder must be unchanged without a
  // cleanup.
  std::stop_source early;
  early.request_stop();
  auto never = install_or_update_ytdlp(clients(), sources_, tools(), true, sink_, early.get_token());
  ASSERT_FALSE(never.has_value());
  EXPECT_TRUE(never.error().is<VideoError::Cancelled>()) << never.error().message();
  EXPECT_EQ(folder_listing(tools()), before);
}

TEST_F(YtDlpInstallTest, TheSameTagAgainTakesTheNextFreeNameAndPrunesTheOther) {
  // The names alternate. The first install takes yt-dlp-2023.03.04; the second finds it in use,
  // takes the -1 name and removes the first folder; the third finds the plain name free again and
  // removes the -1 folder. A new copy therefore never overwrites the folder of the current one.
  publish_both();
  ASSERT_TRUE(install().has_value());
  auto second = install();
  ASSERT_TRUE(second.has_value()) << second.error().message();
  EXPECT_EQ(*second, tools() / "yt-dlp-2023.03.04-1" / "yt-dlp_linux");
  EXPECT_FALSE(fs::exists(tools() / "yt-dlp-2023.03.04"));
  auto third = install();
  ASSERT_TRUE(third.has_value()) << third.error().message();
  EXPECT_EQ(*third, tools() / "yt-dlp-2023.03.04" / "yt-dlp_linux");
  EXPECT_FALSE(fs::exists(tools() / "yt-dlp-2023.03.04-1"));
  // The record must follow the switch, or it would name a folder that has just been pruned.
  EXPECT_EQ(tools::read_ytdlp_install(tools())->dir, "yt-dlp-2023.03.04");
}

TEST_F(YtDlpInstallTest, OnlyTheSingleFileListedBecomesTheManagedProgram) {
  // The zip is served but not listed, which shows that the checksum file decides the choice of
  // build.
  publish({{"yt-dlp_linux", single_}}, {{"yt-dlp_linux.zip", zip_}, {"yt-dlp_linux", single_}});
  fs::create_directories(tools());
  // Stands in for the record of an earlier unpacked build. It has to go once the single file is
  // the managed program, as the check below demands.
  ASSERT_TRUE(write_text_file(tools() / "yt-dlp.json", "{}").has_value());
  auto installed = install();
  ASSERT_TRUE(installed.has_value()) << installed.error().message();
  EXPECT_EQ(*installed, tools() / "yt-dlp");
  EXPECT_EQ(mode_of(*installed), 0755u);
  EXPECT_FALSE(fs::exists(tools() / "yt-dlp.json"));
  EXPECT_FALSE(log_.contains("unpacked build"));
  EXPECT_TRUE(warnings().empty());
  EXPECT_EQ(report_shape().back(), "yt-dlp:0-");
}

TEST_F(YtDlpInstallTest, AMismatchOfTheOnlyListedArchiveIsTheResult) {
  // The listed digest belongs to other bytes, and the single file, though served, has no digest to
  // check against. So there is nothing to fall back to and the mismatch itself is returned.
  publish({{"yt-dlp_linux.zip", "other bytes"}}, {{"yt-dlp_linux.zip", zip_}, {"yt-dlp_linux", single_}});
  auto installed = install();
  ASSERT_FALSE(installed.has_value());
  EXPECT_TRUE(installed.error().is<VideoError::ChecksumMismatch>()) << installed.error().message();
  EXPECT_TRUE(warnings().empty());
  EXPECT_EQ(host_->files_asked(), (std::vector<std::string>{"SHA2-256SUMS", "yt-dlp_linux.zip"}));
}

TEST_F(YtDlpInstallTest, AnUnexpectedLayoutFallsBackToTheSingleFile) {
  // Two files at the top level and no _internal folder: a readable zip with a matching digest, so
  // it is the layout check that fails.
  const std::string flat = rh::zip_archive({member_file("yt-dlp_linux", "a"), member_file("README", "b")}).value();
  publish({{"yt-dlp_linux.zip", flat}, {"yt-dlp_linux", single_}}, {{"yt-dlp_linux.zip", flat}, {"yt-dlp_linux", single_}});
  auto installed = install();
  ASSERT_TRUE(installed.has_value()) << installed.error().message();
  EXPECT_EQ(*installed, tools() / "yt-dlp");
  EXPECT_EQ(warnings(), (std::vector<std::string>{"unpacked yt-dlp failed to install (archive error: unexpected yt-dlp "
                                                  "archive layout: [\"yt-dlp_linux\", \"README\"]); using the single-file build"}));
  // start; the archive's download; unpack; the program file's download; completion.
  std::vector<std::string> kinds;
  // Reduces each report to its total, or "-" when it has none. Two reports carry each file's size,
  // and the \"-\" entries mark the steps without a known size.
  for (const auto& report : reports_) kinds.push_back(report.total ? std::to_string(*report.total) : "-");
  const std::string a = std::to_string(flat.size());
  const std::string s = std::to_string(single_.size());
  EXPECT_EQ(kinds, (std::vector<std::string>{"-", a, a, "-", s, s, "-"}));
  // One entry means that the failed unpacking left neither a folder nor a record nor the archive.
  EXPECT_EQ(folder_listing(tools()).size(), 1u) << "the program only";
}

TEST_F(YtDlpInstallTest, AMissingArchiveFallsBackToTheSingleFile) {
  // The zip is listed but not served, so the failure comes from the download, after the unpacked
  // build was already chosen.
  publish({{"yt-dlp_linux.zip", zip_}, {"yt-dlp_linux", single_}}, {{"yt-dlp_linux", single_}});
  auto installed = install();
  ASSERT_TRUE(installed.has_value()) << installed.error().message();
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_NE(warnings()[0].find("(HTTP status 404 for " + host_->download_url(kNightly, kTag, "yt-dlp_linux.zip") + ")"),
            std::string::npos)
      << warnings()[0];
  // The order shows that the checksum file is read once and then serves both attempts.
  EXPECT_EQ(host_->files_asked(), (std::vector<std::string>{"SHA2-256SUMS", "yt-dlp_linux.zip", "yt-dlp_linux"}));
}

TEST_F(YtDlpInstallTest, NoListedBuildFailsWithoutCreatingTheToolsFolder) {
  // The second name differs from the wanted one in case alone, so the listing is matched byte for
  // byte.
  for (const char* listed : {"yt-dlp_macos", "YT-DLP_LINUX"}) {
    SCOPED_TRACE(listed);
    publish({{listed, single_}}, {{"yt-dlp_linux", single_}});
    auto installed = install();
    ASSERT_FALSE(installed.has_value());
    EXPECT_EQ(installed.error().message(), "checksum for yt-dlp_linux not found in the published checksum file");
    // The listing is checked before the folder is created, so a release without a usable build
    // leaves no trace.
    EXPECT_FALSE(fs::exists(tools()));
  }
}

TEST_F(YtDlpInstallTest, AReleaseWithoutChecksumsFailsWithTheFetchsStatus) {
  // Bypasses the publish() helper, which would add a checksum file.
  host_->publish(kNightly, kTag, {{"yt-dlp_linux", single_}});
  auto no_sums = install();
  ASSERT_FALSE(no_sums.has_value());
  EXPECT_EQ(no_sums.error().message(), "HTTP status 404 for " + host_->download_url(kNightly, kTag, "SHA2-256SUMS"));
}

TEST_F(YtDlpInstallTest, TheStableChannelUsesTheStableRepository) {
  publish({{"yt-dlp_linux", single_}}, {{"yt-dlp_linux", single_}}, "yt-dlp/yt-dlp");
  auto installed = install(false);
  ASSERT_TRUE(installed.has_value()) << installed.error().message();
  // The closing slash matters: without it the prefix would also match the nightly repository,
  // whose name begins the same way.
  for (const auto& request : host_->host().requests()) EXPECT_TRUE(request.target.starts_with("/yt-dlp/yt-dlp/")) << request.target;
}

// Each archive fails and leaves the tools folder exactly as it was.
TEST_F(YtDlpInstallTest, HostileArchivesLeaveTheToolsFolderAsItWas) {
  const auto program = member_file("yt-dlp_linux", "program", 0100755);
  // Each row gives the archive members and the exact error. The layout error lists the top-level
  // files in archive order, so a zip holding one folder gives []. In the first four rows the valid
  // program comes first, so the bad member after it has to undo the whole install.
  const struct {
    const char* name;
    std::vector<ArchiveMember> members;
    std::string error;
  } rows[] = {
      {"climbing", {program, member_file("../x", "x")}, "archive error: unsafe path in archive: ../x"},
      {"absolute", {program, member_file("/abs", "x")}, "archive error: unsafe path in archive: /abs"},
      {"drive", {program, member_file("C:x", "x")}, "archive error: unsafe path in archive: C:x"},
      {"link", {program, member_link("_internal", "/etc")}, "archive error: symbolic link in archive: _internal"},
      {"encrypted", {rh::member_encrypted("yt-dlp_linux", "program")},
       "archive error: unsupported Zip archive: Password required to decrypt file"},
      {"two top-level files", {member_file("b", "1"), program},
       "archive error: unexpected yt-dlp archive layout: [\"b\", \"yt-dlp_linux\"]"},
      {"one folder", {member_folder("yt-dlp/"), member_file("yt-dlp/yt-dlp_linux", "p")},
       "archive error: unexpected yt-dlp archive layout: []"},
      {"capitals", {member_file("YT-DLP_linux", "p")}, "archive error: unexpected yt-dlp archive layout: [\"YT-DLP_linux\"]"},
  };
  // An older unpacked install and another tool are put in place, because a failed install must not
  // prune or replace what is already there.
  fs::create_directories(tools() / "yt-dlp-older");
  ASSERT_TRUE(write_text_file(tools() / "yt-dlp-older" / "yt-dlp_linux", "older").has_value());
  ASSERT_TRUE(write_text_file(tools() / "ffmpeg", "ffmpeg").has_value());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto archive = rh::zip_archive(row.members);
    ASSERT_TRUE(archive.has_value()) << archive.error();
    // The single file is neither listed nor served, so the archive's error is the result and no
    // fallback hides it.
    publish({{"yt-dlp_linux.zip", *archive}}, {{"yt-dlp_linux.zip", *archive}});
    const FolderListing before = folder_listing(tools());
    auto installed = install();
    ASSERT_FALSE(installed.has_value());
    EXPECT_EQ(installed.error().message(), row.error);
    EXPECT_EQ(folder_listing(tools()), before);
  }
}

}  // namespace
}  // namespace nuvex::video::installs
