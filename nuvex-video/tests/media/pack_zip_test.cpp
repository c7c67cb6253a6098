/*
 * Packs files and folders with pack_zip and reads the archives back to compare names, order,
 * method, contents and times. The fixture holds the temporary folder, the progress reports and the
 * stop source; file makes an input in that folder, and pack runs pack_zip with an output there and
 * collects the reports. As inputs and output share the folder, a listing after a failure shows
 * whether a temporary was left. One test calls pack_zip directly, because its callback has to ask
 * for the stop.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "nuvex-base/archive/zip_writer.hpp"
#include "nuvex-video/media/pack/pack_zip.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/zip_read/zip_read.hpp"

// ZIP packing of dropped files and folders, the archives read back with libzip. The times are
// read in UTC (TZ=UTC for this program).
namespace nuvex::video::media {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::write_text_file;
using nuvex::testing::zip_read::ZipMember;
using nuvex::testing::zip_read::zip_members;

class PackZip : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The DOS times in a ZIP carry no zone and are
  // taken as local time, so with another zone the expected times would be off by its offset.
  static void SetUpTestSuite() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  TempDir dir = TempDir::create("pack-zip").value();
  std::vector<SpanReport> reports;
  // A stop cannot be taken back once requested; gtest makes a new fixture for each test, so one
  // test's cancel does not reach the next.
  std::stop_source stop;

  fs::path file(const std::string& name, const std::string& text) {
    const fs::path path = dir.path() / name;
    fs::create_directories(path.parent_path());
    // EXPECT and not ASSERT, as the ASSERT macros need a function that returns void and this one
    // returns the path.
    EXPECT_TRUE(write_text_file(path, text));
    return path;
  }
  std::expected<MediaOutcome, errors::VideoError> pack(const std::vector<fs::path>& inputs, const std::string& output) {
    return pack_zip(inputs, dir.path() / output, [this](const SpanReport& r) { reports.push_back(r); }, stop.get_token());
  }
  std::vector<std::string> names_of(const fs::path& archive) {
    std::vector<std::string> names;
    // Held in a variable so that the members outlive the loop; looping over the value of a
    // temporary would rely on newer lifetime rules of the language.
    const auto members = zip_members(archive).value();
    for (const ZipMember& m : members) names.push_back(m.name);
    return names;
  }
  std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // directory_iterator gives the names in no fixed order, so they are sorted before they are
    // compared. It does not go into subfolders.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(PackZip, StoresCompressedFormatsAndDeflatesTheRest) {
  // So many equal bytes would deflate to almost nothing, so method 0 below shows that the name
  // decides and not the contents.
  const std::string picture(100'000, 'p');
  const auto outcome = pack({file("photo.jpg", picture), file("notes.txt", "some notes")}, "photo.zip");
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(outcome->path, dir.path() / "photo.zip");
  EXPECT_EQ(outcome->after, fs::file_size(dir.path() / "photo.zip"));
  const auto members = zip_members(outcome->path).value();
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].name, "photo.jpg");
  EXPECT_EQ(members[0].method, 0);
  EXPECT_EQ(members[0].data, picture);
  EXPECT_EQ(members[1].name, "notes.txt");
  // Method 8 is deflate and method 0 is stored.
  EXPECT_EQ(members[1].method, 8);
  EXPECT_EQ(members[1].data, "some notes");
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), (SpanReport{1.0, false}));
  // is_sorted lets a value repeat but not fall, so progress may stand still between two reports.
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end(),
                             [](const SpanReport& a, const SpanReport& b) { return a.progress < b.progress; }));
}

TEST_F(PackZip, NamesOfInputsAndFolders) {
  file("a/Report.pdf", "1");
  file("b/report.PDF", "2");
  file("x/pics/one.png", "3");
  file("y/pics/two.png", "4");
  file("docs/b.txt", "5");
  file("docs/A.txt", "6");
  file("docs/sub/c.txt", "7");
  // On Linux a backslash is an ordinary character, so this is one file in docs and not a path
  // upwards. In its entry the backslash becomes an underscore, as does the tab of the next file,
  // so a reader that takes a backslash for a separator still gets a plain name.
  file("docs/..\\x.bat", "8");
  file("docs/tab\there.txt", "9");
  fs::create_directories(dir.path() / "empty");
  const auto outcome = pack({dir.path() / "a/Report.pdf", dir.path() / "b/report.PDF", dir.path() / "x/pics",
                             dir.path() / "y/pics", dir.path() / "docs", dir.path() / "empty"},
                            "a/Report.zip");
  ASSERT_TRUE(outcome) << outcome.error().message();
  // Inputs keep their given order, while the files of a folder are sorted by the bytes of their
  // names: the dot, 0x2E, comes before A, 0x41, and that before b, 0x62. The empty folder leaves
  // no trace.
  EXPECT_EQ(names_of(outcome->path),
            (std::vector<std::string>{"Report.pdf", "report (2).PDF", "pics/one.png", "pics (2)/two.png", "docs/.._x.bat",
                                      "docs/A.txt", "docs/b.txt", "docs/sub/c.txt", "docs/tab_here.txt"}));
}

TEST_F(PackZip, AnEmptyFolderGivesAnArchiveWithoutEntries) {
  fs::create_directories(dir.path() / "nothing");
  const auto outcome = pack({dir.path() / "nothing"}, "nothing.zip");
  ASSERT_TRUE(outcome) << outcome.error().message();
  // value() needs an archive that can be opened, so the file has to be written even with nothing
  // to put into it.
  EXPECT_TRUE(zip_members(outcome->path).value().empty());
}

TEST_F(PackZip, LinksInsideFoldersAreSkippedAndALinkGivenAsInputIsFollowed) {
  const fs::path target = file("real.txt", "real");
  file("folder/kept.txt", "kept");
  // Both links lead to the same readable file; only the place of the link, inside a folder or in
  // the input list, makes the difference.
  fs::create_symlink(target, dir.path() / "folder/link.txt");
  fs::create_symlink(target, dir.path() / "given.txt");
  const auto outcome = pack({dir.path() / "folder", dir.path() / "given.txt"}, "links.zip");
  ASSERT_TRUE(outcome) << outcome.error().message();
  const auto members = zip_members(outcome->path).value();
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].name, "folder/kept.txt");
  EXPECT_EQ(members[1].name, "given.txt");
  EXPECT_EQ(members[1].data, "real");
}

// Computes the time from calendar parts without the TZ setting, so the expected values do not
// depend on the conversion being tested.
std::time_t utc(int year, unsigned month, unsigned day, int h, int m, int s) {
  using namespace std::chrono;
  const auto t = sys_days(std::chrono::year{year} / month / day) + hours(h) + minutes(m) + seconds(s);
  return system_clock::to_time_t(time_point_cast<system_clock::duration>(t));
}

TEST_F(PackZip, EntriesKeepTheirLastWriteTimeAsDosTimes) {
  struct Row {
    const char* name;
    std::time_t written;
    std::time_t stored;
  };
  // DOS times hold seconds in steps of two and years from 1980 to 2107. So 09:41:07 becomes
  // 09:41:06. 1975 keeps its month, day and time but moves to 1980, with 59 seconds cut to 58.
  // 2112 lies past the range and becomes the first moment of 1980.
  const Row rows[] = {
      {"ordinary.txt", utc(2024, 3, 15, 9, 41, 7), utc(2024, 3, 15, 9, 41, 6)},
      {"1975.txt", utc(1975, 5, 10, 14, 30, 59), utc(1980, 5, 10, 14, 30, 58)},
      {"2112.txt", utc(2112, 2, 29, 10, 0, 0), utc(1980, 1, 1, 0, 0, 0)},
  };
  std::vector<fs::path> inputs;
  for (const Row& row : rows) {
    inputs.push_back(file(row.name, "x"));
    // The first value is the last access and the second the last write. They have to be set after
    // the file is written, as writing stamps it with the current time.
    const timespec times[2] = {{row.written, 0}, {row.written, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, inputs.back().c_str(), times, 0), 0);
  }
  const auto outcome = pack(inputs, "times.zip");
  ASSERT_TRUE(outcome) << outcome.error().message();
  const auto members = zip_members(outcome->path).value();
  ASSERT_EQ(members.size(), std::size(rows));
  for (std::size_t i = 0; i < members.size(); ++i) EXPECT_EQ(members[i].mtime, rows[i].stored) << rows[i].name;
}

TEST_F(PackZip, ACancelMidCopyLeavesNoTemporaryOfEitherKindAndNoArchive) {
  // Four chunks long, so that data is still to be read when the first report asks for the stop.
  const fs::path big = file("photos/big.bin", std::string(4 * archive::kZipReadChunk, 'b'));
  const auto outcome = pack_zip({dir.path() / "photos"}, dir.path() / "photos.zip",
                                [this](const SpanReport& r) {
                                  reports.push_back(r);
                                  stop.request_stop();
                                },
                                stop.get_token());
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(outcome.error().is<errors::VideoError::Cancelled>()) << outcome.error().message();
  EXPECT_EQ(reports.size(), 1u) << "the cancel is honoured before the next chunk";
  // Only the input folder is left, so neither the archive nor a temporary of it stayed beside it.
  EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"photos"});
}

TEST_F(PackZip, AnArchiveNameTakenMeanwhileGivesTheNextFreeName) {
  const fs::path input = file("photos/a.jpg", "a");
  // The output name is already taken when packing starts, so the finished archive has to go to the
  // next number, which is 2.
  ASSERT_TRUE(write_text_file(dir.path() / "photos.zip", "another program's"));
  const auto outcome = pack({input}, "photos.zip");
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(outcome->path, dir.path() / "photos (2).zip");
  EXPECT_EQ(names_of(outcome->path), std::vector<std::string>{"a.jpg"});
}

TEST_F(PackZip, NeverPacksItsOwnTemporaryOrOutput) {
  // The archive is made beside the first input, inside the folder that is packed too; a stale
  // temporary of an earlier run and one libzip left are there, and the reserved output name.
  const fs::path first = file("work/a.txt", "a");
  // This is the temporary name for pack.zip in the form that temp_sibling_path gives. The stale
  // file must not become an entry, and the name must be gone after the run.
  file("work/pack.nuvextmp.zip", "stale temporary");
  // The same name with a further ending, so comparing with the exact temporary name would not be
  // enough to keep it out.
  file("work/pack.nuvextmp.zip.Xy12Ab", "libzip's stale temporary");
  const auto outcome = pack({first, dir.path() / "work"}, "work/pack.zip");
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(outcome->path, dir.path() / "work/pack.zip");
  // a.txt appears twice, once as an input of its own and once through the folder: the same source
  // under two names is not merged.
  EXPECT_EQ(names_of(outcome->path), (std::vector<std::string>{"a.txt", "work/a.txt"}));
  EXPECT_FALSE(fs::exists(dir.path() / "work/pack.nuvextmp.zip"));
}

TEST_F(PackZip, AnInputThatCannotBeReadIsAnIoErrorAndTheTemporaryGoes) {
  // The readable file comes first in the list, so the failure of the second may find an archive
  // already begun, which has to be cleared away.
  const auto outcome = pack({file("ok.txt", "ok"), dir.path() / "gone.txt"}, "ok.zip");
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(outcome.error().is<errors::VideoError::Io>()) << outcome.error().message();
  EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"ok.txt"});
}

TEST(PackStoredExtensions, ByTheEntrysLowerCaseExtension) {
  EXPECT_TRUE(stored_in_pack("a/IMG_1.JPG"));
  // An epub is itself a ZIP, so deflating it again would gain little.
  EXPECT_TRUE(stored_in_pack("book.epub"));
  EXPECT_FALSE(stored_in_pack("notes.txt"));
  // The whole name is jpg without a dot, so there is no extension to match.
  EXPECT_FALSE(stored_in_pack("jpg"));
  EXPECT_FALSE(stored_in_pack(".jpg")) << "a name whose only dot is its first has no extension";
}

}  // namespace
}  // namespace nuvex::video::media
