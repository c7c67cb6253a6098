/*
 * Extracts wanted programs from small fixture archives and checks both the returned map and the
 * folder on disk. The table covers runs that succeed, including those that find little or nothing.
 * Extraction leaves hidden staging files, named from the bare program name with a .part ending,
 * and the map tells which file belongs to which name. The separate failure test sorts errors into
 * those of the archive and those of the file system.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "nuvex-video/media/zip_entries.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/fixtures/zip/zip_fixture.hpp"

namespace nuvex::video::media {
namespace {

using testing::fixtures::read_text_file;
using testing::fixtures::TempDir;
using testing::fixtures::zip_fixture;

struct Case {
  const char* name;
  const char* archive;
  std::vector<std::string> wanted;
  std::map<std::string, std::string> contents;  // file name -> the extracted bytes
  // Without this, gtest would print the raw bytes of a struct it has no printer for.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class ZipEntries : public ::testing::TestWithParam<Case> {};

TEST_P(ZipEntries, TakeTheWantedProgramsUnderTheirBareNames) {
  const Case& c = GetParam();
  auto dir = TempDir::create("zip-entries");
  ASSERT_TRUE(dir) << dir.error();
  auto extracted = extract_zip_entries(zip_fixture(c.archive), c.wanted, dir->path());
  ASSERT_TRUE(extracted) << extracted.error().message();
  std::map<std::string, std::string> got;
  for (const auto& [name, path] : *extracted) {
    EXPECT_EQ(path.parent_path(), dir->path()) << name;
    EXPECT_TRUE(path.filename().string().starts_with("." + name + ".")) << path;
    EXPECT_TRUE(path.filename().string().ends_with(".part")) << path;
    // The placeholder makes an unreadable file show up in the map comparison instead of ending the
    // loop.
    got[name] = read_text_file(path).value_or("<unreadable>");
  }
  // Comparing whole maps catches an unexpected name as well as a missing one.
  EXPECT_EQ(got, c.contents);
  // Nothing but the staging files: no folders of the archive, nothing outside.
  std::size_t files = 0;
  // The iterator does not descend, but a folder counts as one entry, so one made from the archive
  // would raise the count.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir->path())) ++files;
  EXPECT_EQ(files, c.contents.size());
}

// A skipped or absent name is no error: the climbing ffmpeg is left out while ffprobe still comes
// through, and deno gives an empty map. The name doc matches just a folder, so README alone is
// extracted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipEntries,
    ::testing::Values(
        Case{"BinFolderAndDocFolder", "tool_release.zip", {"ffmpeg", "ffprobe"},
             {{"ffmpeg", "ffmpeg program\n"}, {"ffprobe", "ffprobe program\n"}}},
        Case{"TheFirstOfTwoNamesWins", "two_ffmpegs.zip", {"ffmpeg"}, {{"ffmpeg", "from a\n"}}},
        Case{"ANameThatClimbsOutIsSkipped", "climbing_ffmpeg.zip", {"ffmpeg", "ffprobe"}, {{"ffprobe", "ffprobe\n"}}},
        Case{"AWantedNameTheArchiveLacksIsAbsent", "tool_release.zip", {"deno"}, {}},
        Case{"NoWantedNamesExtractNothing", "tool_release.zip", {}, {}},
        Case{"AFolderNameIsNeverAFile", "tool_release.zip", {"doc", "README"}, {{"README", "read me\n"}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ZipEntriesFailures, AreArchiveOrIoErrorsWithTheirTexts) {
  auto dir = TempDir::create("zip-entries");
  ASSERT_TRUE(dir) << dir.error();
  const std::vector<std::string> wanted{"ffmpeg"};

  auto encrypted = extract_zip_entries(zip_fixture("encrypted_ffmpeg.zip"), wanted, dir->path());
  ASSERT_FALSE(encrypted);
  EXPECT_EQ(encrypted.error().message(), "archive error: unsupported Zip archive: Password required to decrypt file");

  auto no_archive = extract_zip_entries(zip_fixture("no_end_record.zip"), wanted, dir->path());
  ASSERT_FALSE(no_archive);
  EXPECT_TRUE(no_archive.error().is<VideoError::Archive>()) << no_archive.error().message();

  // A path that does not exist is an Io error carrying ENOENT, unlike the existing file above that
  // is no archive.
  auto missing = extract_zip_entries(*dir / "gone.zip", wanted, dir->path());
  ASSERT_FALSE(missing);
  ASSERT_TRUE(missing.error().is<VideoError::Io>()) << missing.error().message();
  EXPECT_EQ(missing.error().get_if<VideoError::Io>()->error.value(), ENOENT);

  // The archive is good here; it is the target folder that is missing, and it is not created on
  // demand.
  auto no_folder = extract_zip_entries(zip_fixture("tool_release.zip"), wanted, *dir / "not-there");
  ASSERT_FALSE(no_folder);
  EXPECT_TRUE(no_folder.error().is<VideoError::Io>()) << no_folder.error().message();
}

}  // namespace
}  // namespace nuvex::video::media
