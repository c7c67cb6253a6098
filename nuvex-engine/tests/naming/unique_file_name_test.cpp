/*
 * Checks how a free path is found in a folder for a wanted name. The tests create files in a
 * temporary folder and expect unique_file_name to return the name itself or the first numbered
 * form that is free. A name counts as taken when either it or its partial-download file exists.
 * The helpers that number a name and append a suffix are tested on their own, without touching the
 * disk.
 */
#include "nuvex-engine/naming/unique_file_name.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::engine::naming {
namespace {

namespace fs = std::filesystem;

class UniqueFileName : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test works with an empty
    // dir_.
    ASSERT_TRUE(temp_.has_value()) << temp_.error();
    dir_ = temp_->path();
  }
  void touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }

  std::expected<nuvex::testing::fixtures::TempDir, std::string> temp_ =
      nuvex::testing::fixtures::TempDir::create("naming");
  fs::path dir_;
};

TEST_F(UniqueFileName, PartFileOfAnUnfinishedDownloadTakesTheName) {
  touch("report.pdf.vandupart");
  EXPECT_EQ(unique_file_name(dir_, "report.pdf", ".vandupart"), dir_ / "report (1).pdf");
  EXPECT_EQ(unique_file_name(dir_, "other.pdf", ".vandupart"), dir_ / "other.pdf");
}

TEST_F(UniqueFileName, NumbersUpwardPastTakenNames) {
  touch("report.pdf");
  touch("report (1).pdf");
  // The partial file alone blocks number 2, although "report (2).pdf" itself does not exist.
  touch("report (2).pdf.vandupart");
  EXPECT_EQ(unique_file_name(dir_, "report.pdf", ".vandupart"), dir_ / "report (3).pdf");
}

TEST_F(UniqueFileName, DanglingLinkCountsAsTaken) {
  // An exists() check follows the link and reports false here, so the link itself has to be looked
  // at.
  fs::create_symlink(dir_ / "nowhere", dir_ / "a.txt");
  EXPECT_EQ(unique_file_name(dir_, "a.txt", ".vandupart"), dir_ / "a (1).txt");
}

TEST_F(UniqueFileName, NameThatIsNotOneComponentIsSanitized) {
  EXPECT_EQ(unique_file_name(dir_, "../escape.txt", ".vandupart"), dir_ / "escape.txt");
  EXPECT_EQ(unique_file_name(dir_, "..", ".vandupart"), dir_ / "download");
  EXPECT_EQ(unique_file_name(dir_, "", ".vandupart"), dir_ / "download");
}

TEST_F(UniqueFileName, NoneWhenEveryCandidateIsTaken) {
  touch("f");
  for (std::uint32_t n = 1; n <= kNumberingBound; ++n) touch(numbered_candidate("f", n));
  EXPECT_EQ(unique_file_name(dir_, "f", ".vandupart"), std::nullopt);
  // Freeing the single name "f (9999)" shows that the search goes that far before it gives up.
  fs::remove(dir_ / "f (9999)");
  EXPECT_EQ(unique_file_name(dir_, "f", ".vandupart"), dir_ / "f (9999)");
}

TEST(NumberedCandidate, NumbersBeforeTheLastExtension) {
  EXPECT_EQ(numbered_candidate("report.pdf", 1), "report (1).pdf");
  EXPECT_EQ(numbered_candidate("archive.tar.gz", 1), "archive.tar (1).gz");
  EXPECT_EQ(numbered_candidate(".profile", 1), ".profile (1)");
  EXPECT_EQ(numbered_candidate("README", 12), "README (12)");
  // A trailing dot counts as an empty extension, so the number goes before it.
  EXPECT_EQ(numbered_candidate("a.", 3), "a (3).");
  EXPECT_EQ(numbered_candidate("..", 2), ".. (2)");
}

TEST(OsStringConcat, AppendsWithoutSeparator) {
  EXPECT_EQ(os_string_concat("/d/report.pdf", ".vandupart"), fs::path("/d/report.pdf.vandupart"));
  EXPECT_EQ(os_string_concat("/d/dir/", ".x"), fs::path("/d/dir/.x"));
  EXPECT_EQ(os_string_concat("name", ""), fs::path("name"));
}

}  // namespace
}  // namespace nuvex::engine::naming
