/*
 * Runs extract_zip_archive on prepared ZIP files and looks at what is left on disk. Each test
 * copies a fixture into a fresh folder with place(), extracts it there, and compares the listing,
 * contents, modes or error chain with what is expected. Because the ZIP is alone in its folder at
 * first, a listing that shows only the ZIP proves that a failed run cleaned up after itself.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <barrier>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/zipdir/extract_zip_archive.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/fixtures/zip/zip_fixture.hpp"

namespace nuvex::core::zipdir {
namespace {

namespace fs = std::filesystem;
using testing::fixtures::TempDir;

// The fixture copied into a fresh folder under the name given.
struct Placed {
  // The folder's owner travels with the path, so it lives as long as the test that uses the ZIP.
  TempDir dir;
  fs::path zip;
};
Placed place(std::string_view fixture_name, std::string_view as = "archive.zip") {
  auto dir = TempDir::create("extract");
  // A helper that returns a value cannot use the ASSERT macros, so a failure is thrown and
  // GoogleTest reports it.
  if (!dir) throw std::runtime_error(dir.error());
  fs::path zip = dir->path() / as;
  fs::copy_file(testing::fixtures::zip_fixture(fixture_name), zip);
  return {std::move(*dir), zip};
}

std::string read(const fs::path& p) {
  // A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
  // comparison.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every path under the folder, relative, with a trailing "/" for folders.
std::set<std::string> tree(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    // is_directory follows links, so the second check keeps a link to a folder from being listed
    // as a real folder.
    out.insert(fs::relative(e.path(), folder).string() + (e.is_directory() && !e.is_symlink() ? "/" : ""));
  }
  return out;
}

// Only the ZIP itself beside it: no folder was left.
bool nothing_beside(const Placed& p) { return tree(p.dir.path()) == std::set<std::string>{p.zip.filename().string()}; }

TEST(ExtractFolderName, IsTheTrimmedStemOrExtractedForABlankOrDottedOne) {
  struct Case {
    const char* zip;
    const char* folder;
  };
  // Only the last extension goes, so "a.b.zip" gives "a.b". The stem of "/d/.zip" is ".zip"
  // itself, which begins with a dot, and that of "   .zip" is blank; both fall back to
  // "Extracted". The byte FF is not valid UTF-8 and becomes the replacement character, EF BF BD.
  const Case cases[] = {
      {"/d/archive.zip", "archive"},   {"/d/archive.ZIP", "archive"},     {"/d/a.b.zip", "a.b"},
      {"/d/  spaced  .zip", "spaced"}, {"/d/.hidden.zip", "Extracted"},   {"/d/   .zip", "Extracted"},
      {"/d/.zip", "Extracted"},        {"/d/\xFFname.zip", "\xEF\xBF\xBDname"},
  };
  for (const Case& c : cases) EXPECT_EQ(extract_folder_name(c.zip), c.folder) << c.zip;
}

TEST(ExtractZipArchive, EachRunMakesTheNextNumberedFolder) {
  Placed p = place("tool_release.zip");
  std::vector<std::string> made;
  for (int i = 0; i < 3; ++i) {
    auto folder = extract_zip_archive(p.zip);
    ASSERT_TRUE(folder.has_value()) << folder.error().chain();
    made.push_back(folder->filename().string());
    EXPECT_EQ(read(*folder / "pkg/bin/ffmpeg"), "ffmpeg program\n");
  }
  EXPECT_EQ(made, (std::vector<std::string>{"archive", "archive (2)", "archive (3)"}));
  // The first folder is listed after all three runs, so this also shows that the later ones added
  // nothing to it.
  EXPECT_EQ(tree(p.dir.path() / "archive"),
            (std::set<std::string>{"pkg/", "pkg/doc/", "pkg/doc/README", "pkg/bin/", "pkg/bin/ffmpeg", "pkg/bin/ffprobe"}));
}

TEST(ExtractZipArchive, EntriesOutsideTheFolderAreSkippedWithAWarningAndTheRestExtracted) {
  log::CapturedLog log;
  Placed p = place("escaping_names.zip");
  auto folder = extract_zip_archive(p.zip);
  ASSERT_TRUE(folder.has_value()) << folder.error().chain();
  EXPECT_EQ(tree(*folder), (std::set<std::string>{"ok/", "ok/a.txt", "ok/b.txt"}));
  // The last name goes down one folder and up two, so it ends beside the target although it starts
  // inside "ok".
  for (const char* name : {"../x.txt", "/abs.txt", "ok/../../y.txt"}) {
    EXPECT_TRUE(log.contains(std::string("skipped a ZIP entry outside its folder: ") + name)) << name;
  }
  EXPECT_FALSE(fs::exists(p.dir.path() / "x.txt"));
  EXPECT_FALSE(fs::exists("/abs.txt"));
}

TEST(ExtractZipArchive, OfTwoEntriesWithOneNameTheFirstIsKept) {
  Placed p = place("same_name_twice.zip");
  auto folder = extract_zip_archive(p.zip);
  ASSERT_TRUE(folder.has_value()) << folder.error().chain();
  EXPECT_EQ(read(*folder / "twice.txt"), "first\n");
}

TEST(ExtractZipArchive, KeepsTheRwxBitsDropsSetuidAndMakesNoLink) {
  Placed p = place("unix_modes.zip");
  auto folder = extract_zip_archive(p.zip);
  ASSERT_TRUE(folder.has_value()) << folder.error().chain();
  EXPECT_EQ(tree(*folder), (std::set<std::string>{"bin/", "bin/run.sh", "bin/plain.txt", "empty/"}));
  struct stat st {};
  ASSERT_EQ(::stat((*folder / "bin/run.sh").c_str(), &st), 0);
  // The mask 07777 includes the setuid, setgid and sticky bits, so equality with 0755 shows that
  // none of them survived.
  EXPECT_EQ(st.st_mode & 07777, 0755U);
  ASSERT_EQ(::stat((*folder / "bin/plain.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640U);
  EXPECT_EQ(::access((*folder / "bin/run.sh").c_str(), X_OK), 0);
}

TEST(ExtractZipArchive, TooLittleSpaceStopsBeforeAnyFolderAndEqualIsEnough) {
  Placed p = place("tool_release.zip");
  // The sizes of the three files: README has 8 bytes, "ffmpeg program\n" 15 and "ffprobe
  // program\n" 16, 39 together.
  const std::uint64_t need = 8 + 15 + 16;
  fs::path asked;
  auto refused = extract_zip_archive(p.zip, {.free_space = [&](const fs::path& at) {
                                       asked = at;
                                       return std::optional<std::uint64_t>(need - 1);
                                     }});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().chain(), "not enough free space: the files need 39 bytes, 38 are free");
  EXPECT_EQ(asked, p.dir.path());
  EXPECT_TRUE(nothing_beside(p));
  // Exactly 39 free bytes pass, because only less than the need is refused. The next call has a
  // probe that knows no figure, and extraction then goes ahead without the check.
  EXPECT_TRUE(extract_zip_archive(p.zip, {.free_space = [&](const fs::path&) { return std::optional(need); }}));
  EXPECT_TRUE(extract_zip_archive(p.zip, {.free_space = [](const fs::path&) { return std::optional<std::uint64_t>(); }}));
}

TEST(ExtractZipArchive, AFailingEntryLeavesNoFolderAndSaysWhy) {
  struct Case {
    const char* fixture;
    const char* error;
  };
  // Some of these fail while the ZIP's directory is read, before a folder is made, and others at
  // an entry, after it. The check below is the same for both: only the ZIP remains.
  const Case cases[] = {
      {"third_entry_corrupt.zip", "Invalid checksum"},
      {"encrypted_entry.zip", "unsupported Zip archive: Password required to decrypt file"},
      {"unsupported_method.zip", "unsupported Zip archive: Compression method not supported"},
      {"inflates_past_size.zip", "invalid Zip archive: entry longer than its stated size"},
      {"fifth_signature_missing.zip", "invalid Zip archive: damaged central directory"},
      {"no_end_record.zip", "invalid Zip archive: no end of central directory record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    Placed p = place(c.fixture);
    auto failed = extract_zip_archive(p.zip);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().chain(), c.error);
    EXPECT_TRUE(nothing_beside(p));
  }
}

TEST(ExtractZipArchive, AMissingZipCannotBeOpened) {
  Placed p = place("tool_release.zip");
  fs::remove(p.zip);
  auto failed = extract_zip_archive(p.zip);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().chain(), "open the ZIP: No such file or directory");
  // A bare file name has no parent folder, but opening comes before that check, so a missing file
  // is still reported as such.
  EXPECT_EQ(extract_zip_archive("archive.zip").error().chain(), "open the ZIP: No such file or directory");
}

TEST(ExtractZipArchive, AFolderOfTheNameAlreadyThereIsPassedOver) {
  Placed p = place("tool_release.zip");
  // A folder of the name already there is passed over; the new one is "archive (2)".
  fs::create_directory(p.dir.path() / "archive");
  auto folder = extract_zip_archive(p.zip);
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(folder->filename(), "archive (2)");
  // Still empty: the extraction did not unpack into the folder it found.
  EXPECT_TRUE(fs::is_empty(p.dir.path() / "archive"));
}

// Each of several extractions of one ZIP at once gets its own folder, filled whole.
TEST(ExtractZipArchive, RunsAtOnceEachOwnTheirFolder) {
  Placed p = place("tool_release.zip");
  constexpr int kRuns = 8;
  // Holds each thread until all eight have arrived, so that they compete for the same folder
  // names.
  std::barrier start(kRuns);
  // Filled with errors because a default expected would be a success with an empty path, and a run
  // that stored nothing would pass for a good one.
  std::vector<std::expected<fs::path, ExtractError>> results(kRuns, std::unexpected(ExtractError{}));
  {
    // The threads join at the end of this block, so the results are complete before they are read.
    // Each thread writes only its own slot, which needs no lock.
    std::vector<std::jthread> runs;
    for (int i = 0; i < kRuns; ++i) {
      runs.emplace_back([&, i] {
        start.arrive_and_wait();
        results[i] = extract_zip_archive(p.zip);
      });
    }
  }
  std::set<fs::path> folders;
  for (const auto& r : results) {
    ASSERT_TRUE(r.has_value()) << r.error().chain();
    folders.insert(*r);
    EXPECT_EQ(read(*r / "pkg/bin/ffprobe"), "ffprobe program\n");
  }
  // The set merges equal paths, so eight members mean eight different folders.
  EXPECT_EQ(folders.size(), static_cast<std::size_t>(kRuns));
}

}  // namespace
}  // namespace nuvex::core::zipdir
