/*
 * Checks the start of a download: prepare_output chooses the folder and final name, then creates
 * the part file beside it under that name plus the suffix. The tests cover the naming rules per
 * ConflictPolicy, name cleaning, free space and sizing failures, links, and concurrent starts.
 * Some continue through writing the data and move_into_place, because a name picked at the start
 * can be taken by the time of the move. An optional earlier final path switches to restart
 * behaviour, which reuses the old name and part file instead of looking for a free one. Folder
 * listings are compared as a whole, so a stray file fails a test too.
 */
#include "nuvex-engine/storage/prepare_output.hpp"

#include <gtest/gtest.h>
#include <mutex>
#include <ostream>
#include <set>
#include <sys/stat.h>
#include <thread>

#include "nuvex-engine/storage/file_io.hpp"
#include "nuvex-engine/storage/free_space.hpp"
#include "nuvex-engine/storage/move.hpp"
#include "nuvex-engine/tests/storage/support/file_size_limit.hpp"
#include "nuvex-engine/tests/storage/support/temp_folder.hpp"

namespace nuvex::engine::storage {
namespace {

using records::ConflictPolicy;
using records::Destination;
using records::EngineError;
using testing::folder_names;
using testing::read_text;
using testing::TempFolder;
using testing::write_text;

// Passed to prepare_output by every test here. The expected paths spell it out as a literal, so a
// change must be made in both places.
constexpr std::string_view suffix = ".vandupart";

// Files present before "report.pdf" is prepared (each holds its own name as content), and the
// outcome: the final name, or the name FileExists carries.
struct NameCase {
  // Also used as the GoogleTest case name, so it has to be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::vector<const char*> present;
  ConflictPolicy policy;
  const char* final_name;  // null: fails
  // Read only when final_name is null. It may be the final file or the part file, whichever stands
  // in the way.
  const char* exists;
};

// Without this overload GoogleTest would print the struct as raw bytes in failure messages.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class PrepareOutputNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PrepareOutputNames, PicksTheNameByPolicyAndLeavesOtherFilesAlone) {
  const auto& c = GetParam();
  TempFolder dir;
  // Each file holds its own name, so the check at the end can tell an untouched file from one that
  // was emptied or swapped.
  for (const char* f : c.present) write_text(dir / f, f);

  // The caller is told of each part file before it is made, never of one that already exists.
  std::vector<std::filesystem::path> announced;
  // Runs inside prepare_output, before the part file is created. The first check fails if a
  // candidate is announced whose part name is already taken, and the list shows later that just
  // the chosen name was announced.
  auto before_create = [&](const std::filesystem::path& final_path, const std::filesystem::path& part_path) {
    EXPECT_FALSE(std::filesystem::exists(part_path)) << part_path << " is another download's";
    EXPECT_EQ(part_path, std::filesystem::path(final_path.string() + ".vandupart"));
    announced.push_back(final_path);
  };
  // The trailing arguments are a known total of 1000 bytes, no earlier final path, and the
  // callback.
  auto output = prepare_output(Destination{dir.path(), std::nullopt, c.policy}, "report.pdf", suffix,
                               true, 1000, std::nullopt, before_create);
  // Starts from the files that were there. Success adds exactly one name, the part file; failure
  // adds none, which also shows that the final file itself is not created yet.
  std::vector<std::string> expected_names(c.present.begin(), c.present.end());
  if (c.final_name == nullptr) {
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), EngineError::file_exists(dir / c.exists));
    EXPECT_TRUE(announced.empty());
  } else {
    ASSERT_TRUE(output.has_value()) << records::debug_text(output.error());
    EXPECT_EQ(announced, std::vector<std::filesystem::path>{dir / c.final_name});
    EXPECT_EQ(output->final_path, dir / c.final_name);
    EXPECT_EQ(output->part_path, dir / (std::string(c.final_name) + ".vandupart"));
    EXPECT_EQ(std::filesystem::file_size(output->part_path), 1000u);
    expected_names.push_back(std::string(c.final_name) + ".vandupart");
  }
  // The cases list their files in any order, while the folder listing is compared in sorted order.
  std::sort(expected_names.begin(), expected_names.end());
  EXPECT_EQ(folder_names(dir.path()), expected_names);
  for (const char* f : c.present) EXPECT_EQ(read_text(dir / f), f) << f << " was touched";
}

// Overwrite gives up a name only because of its part file. With "report.pdf.vandupart" present the
// name moves on to numbered candidates, and these must be entirely free: "report (1).pdf" exists
// and is skipped, not replaced, so the result is "report (2).pdf".
INSTANTIATE_TEST_SUITE_P(
    Cases, PrepareOutputNames,
    ::testing::Values(
        NameCase{"free_rename", {}, ConflictPolicy::Rename, "report.pdf", nullptr},
        NameCase{"free_fail", {}, ConflictPolicy::Fail, "report.pdf", nullptr},
        NameCase{"free_overwrite", {}, ConflictPolicy::Overwrite, "report.pdf", nullptr},
        NameCase{"file_rename", {"report.pdf"}, ConflictPolicy::Rename, "report (1).pdf", nullptr},
        NameCase{"part_rename", {"report.pdf.vandupart"}, ConflictPolicy::Rename, "report (1).pdf",
                 nullptr},
        NameCase{"file_overwrite", {"report.pdf"}, ConflictPolicy::Overwrite, "report.pdf", nullptr},
        // Another download's part file is never emptied, also under overwrite.
        NameCase{"part_overwrite", {"report.pdf.vandupart"}, ConflictPolicy::Overwrite,
                 "report (1).pdf", nullptr},
        NameCase{"part_and_neighbour_overwrite", {"report.pdf.vandupart", "report (1).pdf"},
                 ConflictPolicy::Overwrite, "report (2).pdf", nullptr},
        NameCase{"file_fail", {"report.pdf"}, ConflictPolicy::Fail, nullptr, "report.pdf"},
        NameCase{"part_fail", {"report.pdf.vandupart"}, ConflictPolicy::Fail, nullptr,
                 "report.pdf.vandupart"}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole road of a renamed download: numbered at the start, numbered again at the move.
TEST(PrepareOutput, RenameNumbersAtTheStartAndAgainAtTheMove) {
  TempFolder dir;
  write_text(dir / "report.pdf", "old");
  auto output = prepare_output(Destination{dir.path(), std::nullopt, ConflictPolicy::Rename},
                               "report.pdf", suffix, true, 4);
  ASSERT_TRUE(output.has_value());
  EXPECT_EQ(output->part_path, dir / "report (1).pdf.vandupart");
  // The length 4 leaves out the terminating null of the literal and matches the total given to
  // prepare_output.
  ASSERT_TRUE(file_write_all_at(output->file, std::as_bytes(std::span("data", 4)), 0));
  output->file.close();
  // Takes the name chosen at the start, which was free then. The move must therefore number it a
  // second time instead of replacing this file.
  write_text(dir / "report (1).pdf", "appeared meanwhile");

  auto placed = move_into_place(output->part_path, output->final_path, ConflictPolicy::Rename);
  ASSERT_TRUE(placed.has_value());
  EXPECT_EQ(*placed, dir / "report (1) (1).pdf");
  EXPECT_EQ(read_text(*placed), "data");
  EXPECT_EQ(read_text(dir / "report (1).pdf"), "appeared meanwhile");
}

// Another download's part file is never opened, but the user is told why the name changed; a
// final file that exists is the ordinary rename and says nothing.
TEST(PrepareOutput, APartFileInTheWayIsToldWithBothPaths) {
  // Overwrite behaves like Rename here: it may replace a final file, but not a part file that
  // belongs to another download.
  for (ConflictPolicy policy : {ConflictPolicy::Rename, ConflictPolicy::Overwrite}) {
    TempFolder dir;
    write_text(dir / "iso.img.vandupart", "an earlier run");
    auto output = prepare_output(Destination{dir.path(), std::nullopt, policy}, "iso.img", suffix, false, 0);
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(output->final_path, dir / "iso (1).img");
    EXPECT_EQ(part_in_the_way_notice(*output),
              "a part file of an earlier download is in the way: " + (dir / "iso.img.vandupart").string() +
                  "; this download is saved as " + (dir / "iso (1).img").string());
    EXPECT_EQ(read_text(dir / "iso.img.vandupart"), "an earlier run");
  }
  // A new folder without any part file, so the number now comes from the existing final file alone
  // and no notice is due.
  TempFolder dir;
  write_text(dir / "iso.img", "done before");
  auto output = prepare_output(Destination{dir.path(), std::nullopt, ConflictPolicy::Rename}, "iso.img", suffix, false, 0);
  ASSERT_TRUE(output.has_value());
  EXPECT_EQ(part_in_the_way_notice(*output), std::nullopt);
}

TEST(PrepareOutput, AFolderThatCannotBeMadeIsNamed) {
  TempFolder dir;
  write_text(dir / "plain", "a file, not a folder");
  // "plain" is a regular file, so creating "sub" below it fails with ENOTDIR. The error has to
  // name the folder that was asked for, with the system's text after it.
  auto output = prepare_output(Destination{dir / "plain" / "sub", std::nullopt, ConflictPolicy::Rename}, "f.bin",
                               suffix, false, 0);
  ASSERT_FALSE(output.has_value());
  EXPECT_EQ(output.error(), EngineError::io("cannot create the folder " + (dir / "plain" / "sub").string() + ": " +
                                            std::make_error_code(std::errc::not_a_directory).message()));
}

TEST(PrepareOutput, OverwriteReplacesTheFinalFileOnlyAtTheMove) {
  TempFolder dir;
  write_text(dir / "report.pdf", "old");
  auto output = prepare_output(Destination{dir.path(), std::nullopt, ConflictPolicy::Overwrite},
                               "report.pdf", suffix, false, 0);
  ASSERT_TRUE(output.has_value());
  // The old file must stay readable for the whole download, so that a download that fails midway
  // does not cost the user the earlier copy.
  EXPECT_EQ(read_text(dir / "report.pdf"), "old");
  ASSERT_TRUE(file_write_all_at(output->file, std::as_bytes(std::span("new", 3)), 0));
  ASSERT_TRUE(move_into_place(output->part_path, output->final_path, ConflictPolicy::Overwrite));
  EXPECT_EQ(read_text(dir / "report.pdf"), "new");
}

TEST(PrepareOutput, DestinationFileNameWinsUnlessBlankAndIsSanitized) {
  TempFolder dir;
  // An absent name, an empty one and one of blanks only all fall back to the suggested name. The
  // others are used, after separators have been dealt with.
  const struct {
    std::optional<std::string> file_name;
    bool suggested;
  } cases[] = {{std::nullopt, true}, {"  \t ", true}, {"", true}, {"mine.bin", false},
               {"../../escape.txt", false}, {"a/b\\c:d.txt", false}};
  for (const auto& c : cases) {
    auto output = prepare_output(Destination{dir.path(), c.file_name, ConflictPolicy::Rename},
                                 "suggested.bin", suffix, false, 0);
    ASSERT_TRUE(output.has_value());
    // Holds for "../../escape.txt" too: whatever the cleaning makes of it, the file lands directly
    // in the destination folder.
    EXPECT_EQ(output->final_path.parent_path(), dir.path()) << c.file_name.value_or("(none)");
    const std::string got = output->final_path.filename().string();
    if (c.suggested) {
      EXPECT_TRUE(got.starts_with("suggested")) << got;
    } else {
      // The exact cleaned name is left open. It is enough that it does not come from the
      // suggestion and holds no slash.
      EXPECT_FALSE(got.starts_with("suggested")) << got;
      EXPECT_EQ(got.find('/'), std::string::npos);
    }
    // Frees the name for the next case, and lets the final listing show that no case left a file
    // elsewhere in the folder.
    std::filesystem::remove(output->part_path);
  }
  EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{});
}

// The suggested name is sanitized by the caller; one that is not a plain name still cannot reach
// outside the destination folder.
TEST(PrepareOutput, SuggestedNameNeverLeavesTheFolder) {
  TempFolder outer;
  // Not created here; prepare_output makes the missing folder itself.
  const auto dir = outer / "dest";
  for (const auto policy : {ConflictPolicy::Rename, ConflictPolicy::Overwrite, ConflictPolicy::Fail}) {
    // The first two try to climb out through a path, the last two offer no usable file name at
    // all. All of them must still succeed with some name inside the folder.
    for (const char* name : {"../up.bin", "a/../../b.bin", "..", ""}) {
      auto output = prepare_output(Destination{dir, std::nullopt, policy}, name, suffix, false, 0);
      ASSERT_TRUE(output.has_value()) << name << ": " << records::debug_text(output.error());
      EXPECT_EQ(output->final_path.parent_path(), dir) << name;
      std::filesystem::remove(output->part_path);
    }
  }
  // The outer folder is where "../up.bin" would have landed, so "dest" has to be its only entry.
  EXPECT_EQ(folder_names(outer.path()), std::vector<std::string>{"dest"});
}

TEST(PrepareOutput, UnknownOrZeroTotalGivesAnEmptyPartFile) {
  TempFolder dir;
  // The total of 5000 is ignored because the size is flagged as unknown; the second pair has a
  // known size of zero.
  for (const auto& [sized, total] : {std::pair{false, 5000ull}, std::pair{true, 0ull}}) {
    auto output = prepare_output(Destination{dir.path(), std::nullopt, ConflictPolicy::Rename},
                                 "e.bin", suffix, sized, total);
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(std::filesystem::file_size(output->part_path), 0u);
  }
}

TEST(PrepareOutput, SizedPartFileIsSparse) {
  TempFolder dir;
  // Large enough that really writing it would show: 268435456 bytes long, while the space in use
  // must stay below 1 MiB.
  constexpr std::uint64_t total = 256ull * 1024 * 1024;
  auto output = prepare_output(Destination{dir.path(), std::nullopt, ConflictPolicy::Rename},
                               "s.bin", suffix, true, total);
  ASSERT_TRUE(output.has_value());
  struct stat info {};
  ASSERT_EQ(::stat(output->part_path.c_str(), &info), 0);
  EXPECT_EQ(static_cast<std::uint64_t>(info.st_size), total);
  EXPECT_LT(static_cast<std::uint64_t>(info.st_blocks) * 512, 1024u * 1024);
}

// More than the volume holds: refused before any part file exists, the folder already created.
TEST(PrepareOutput, TotalAboveTheFreeSpaceIsNoSpaceWithNoPartFile) {
  TempFolder dir;
  const auto target = dir / "new" / "nested";
  // 2 to the power of 62 is 4 EiB, beyond any real volume yet still within a signed 64-bit file
  // offset, so the refusal is not caused by overflow.
  const std::uint64_t total = std::uint64_t{1} << 62;
  for (const auto policy : {ConflictPolicy::Rename, ConflictPolicy::Overwrite, ConflictPolicy::Fail}) {
    auto output = prepare_output(Destination{target, std::nullopt, policy}, "huge.iso", suffix, true,
                                 total);
    ASSERT_FALSE(output);
    // Looks for this one kind of error and gets null for another kind, so the assertion below has
    // to come before the fields are read.
    const auto* no_space = output.error().get<records::engine_error::NoSpace>();
    ASSERT_NE(no_space, nullptr) << records::debug_text(output.error());
    EXPECT_EQ(no_space->needed, total);
    EXPECT_GT(no_space->available, 0u);
    EXPECT_LT(no_space->available, total);
    EXPECT_TRUE(std::filesystem::is_directory(target));
    // An empty folder means the check ran before creation, not that a part file was made and then
    // cleaned up under another name.
    EXPECT_TRUE(std::filesystem::is_empty(target));
  }
  // Unsized, the same total is not checked.
  EXPECT_TRUE(prepare_output(Destination{target, std::nullopt, ConflictPolicy::Rename}, "huge.iso",
                             suffix, false, total));
}

// A part file whose sizing failed is removed, so its name is not taken by a download that never
// started.
TEST(PrepareOutput, FailedSizingLeavesNoPartFileBehind) {
  TempFolder dir;
  const Destination destination{dir.path(), std::nullopt, ConflictPolicy::Rename};
  {
    // Allows 1 MiB while the download asks for 8 MiB, so the part file can be created but not
    // sized. The block ends the limit before the retry.
    testing::FileSizeLimit limit(1024 * 1024);
    auto output = prepare_output(destination, "big.bin", suffix, true, 8 * 1024 * 1024);
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), EngineError::io("cannot create the part file " + (dir.path() / "big.bin.vandupart").string() +
                                              ": " + std::make_error_code(std::errc::file_too_large).message()));
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{});
  }
  auto retry = prepare_output(destination, "big.bin", suffix, true, 8 * 1024 * 1024);
  ASSERT_TRUE(retry.has_value());
  // No number in the name: a leftover "big.bin.vandupart" would have pushed this retry to "big
  // (1).bin".
  EXPECT_EQ(retry->final_path, dir / "big.bin");
}

TEST(PrepareOutput, EarlierFinalPathEmptiesItsPartFileAndKeepsItsName) {
  TempFolder dir;
  write_text(dir / "kept.zip", "a file that appeared since");
  write_text(dir / "kept.zip.vandupart", "stale bytes of the first attempt");
  // The earlier final path overrides everything else given here: the folder "ignored", the name
  // "other.zip", and the Fail policy, which would otherwise refuse because both files exist.
  auto output = prepare_output(Destination{dir / "ignored", std::nullopt, ConflictPolicy::Fail},
                               "other.zip", suffix, true, 10, dir / "kept.zip");
  ASSERT_TRUE(output.has_value());
  EXPECT_EQ(output->final_path, dir / "kept.zip");
  EXPECT_EQ(output->part_path, dir / "kept.zip.vandupart");
  // Ten zero bytes show that the stale content was dropped before sizing; otherwise the file would
  // begin with "stale byte".
  EXPECT_EQ(read_text(dir / "kept.zip.vandupart"), std::string(10, '\0'));
  EXPECT_EQ(read_text(dir / "kept.zip"), "a file that appeared since");
  EXPECT_FALSE(std::filesystem::exists(dir / "ignored"));

  // The folder of the earlier path may have vanished since, so its missing parents are created
  // again, here "a" and "a/b".
  auto in_new_folder = prepare_output(Destination{dir.path(), std::nullopt, ConflictPolicy::Rename},
                                      "x", suffix, false, 0, dir / "a" / "b" / "x.bin");
  ASSERT_TRUE(in_new_folder.has_value());
  EXPECT_TRUE(std::filesystem::exists(dir / "a" / "b" / "x.bin.vandupart"));
}

// A link planted at a part file's name redirects nothing: the restart fails, a new download takes
// another name, and the link's target keeps its content.
TEST(PrepareOutput, PlantedLinkAtThePartNameIsNotFollowed) {
  TempFolder dir;
  write_text(dir / "victim", "precious");
  std::filesystem::create_symlink(dir / "victim", dir / "r.bin.vandupart");

  // A restart must use exactly this part name and cannot step aside to a number, so the link makes
  // it fail.
  auto restart = prepare_output(Destination{dir.path(), std::nullopt, ConflictPolicy::Rename}, "r.bin",
                                suffix, true, 100, dir / "r.bin");
  ASSERT_FALSE(restart);
  // ELOOP is what open reports when it is told not to follow links and the last part of the path
  // is one.
  EXPECT_EQ(restart.error(),
            EngineError::io("cannot create the part file " + (dir / "r.bin.vandupart").string() + ": " +
                            std::make_error_code(std::errc::too_many_symbolic_link_levels).message()));

  for (const auto policy : {ConflictPolicy::Rename, ConflictPolicy::Overwrite}) {
    auto fresh = prepare_output(Destination{dir.path(), std::nullopt, policy}, "r.bin", suffix, true,
                                100);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(fresh->final_path, dir / "r (1).bin");
    // Removed so that the second policy finds "r (1).bin" free again and can be held to the same
    // name.
    std::filesystem::remove(fresh->part_path);
  }
  auto failing = prepare_output(Destination{dir.path(), std::nullopt, ConflictPolicy::Fail}, "r.bin",
                                suffix, true, 100);
  ASSERT_FALSE(failing);
  // The link counts as an existing part file, so the error names the part path and not "r.bin",
  // which does not exist.
  EXPECT_EQ(failing.error(), EngineError::file_exists(dir / "r.bin.vandupart"));
  EXPECT_EQ(read_text(dir / "victim"), "precious");
}

// Downloads of the same name started at once each get a part file of their own.
TEST(PrepareOutput, ConcurrentStartsNeverShareAPartFile) {
  TempFolder dir;
  constexpr int starts = 8;
  std::mutex mutex;
  std::set<std::filesystem::path> parts;
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < starts; ++i) {
      // ASSERT returns from the lambda only, so a failure ends the work of that thread and is then
      // seen again in the final count.
      threads.emplace_back([&] {
        for (const auto policy : {ConflictPolicy::Rename, ConflictPolicy::Overwrite}) {
          auto output = prepare_output(Destination{dir.path(), std::nullopt, policy}, "same.bin", suffix,
                                       true, 16);
          ASSERT_TRUE(output.has_value());
          // The lock guards the set and not prepare_output, so the calls themselves really
          // overlap. No part file is removed, so every name stays taken for the others.
          std::lock_guard lock(mutex);
          parts.insert(output->part_path);
        }
      });
    }
  }
  // The block above has joined all threads. The set drops duplicates, so 8 threads with 2 policies
  // give 16 entries only if no path was handed out twice.
  EXPECT_EQ(parts.size(), 2u * starts);
}

}  // namespace
}  // namespace nuvex::engine::storage
