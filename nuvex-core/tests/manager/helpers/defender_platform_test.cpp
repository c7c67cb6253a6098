/*
 * Lays out version folders in a fresh temporary directory and checks which scanner path is chosen
 * from them. Three tests run the fold over a whole directory; the last calls the step by itself,
 * giving it the best path so far and one directory entry. The result is the scanner's path inside
 * the winning folder, or nullopt.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "nuvex-core/manager/helpers/defender_platform.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::manager::helpers {
namespace {

using testing::fixtures::TempDir;

// Throws because gtest's ASSERT macros need a function returning void; gtest by default reports
// the exception as a failed test.
TempDir platform_folder() {
  auto dir = TempDir::create("defender");
  if (!dir) throw std::runtime_error(dir.error());
  return std::move(*dir);
}

void scanner_in(const std::filesystem::path& version_dir) {
  std::filesystem::create_directories(version_dir);
  ASSERT_TRUE(testing::fixtures::write_text_file(version_dir / kDefenderScannerName, "x"));
}

TEST(DefenderPlatform, GreatestFolderByBytesNotByNumbers) {
  auto dir = platform_folder();
  // The names agree up to 4.18.2, then byte 3 meets 4, so 2402 wins although 23110 is the larger
  // number.
  scanner_in(dir / "4.18.23110.3");
  scanner_in(dir / "4.18.2402.2");
  EXPECT_EQ(fold_defender_platform_dirs(dir.path()), dir / "4.18.2402.2" / kDefenderScannerName);
}

TEST(DefenderPlatform, FoldersWithoutTheScannerAreSkipped) {
  auto dir = platform_folder();
  scanner_in(dir / "4.18.1.1");
  std::filesystem::create_directories(dir / "4.18.9.9");
  ASSERT_TRUE(testing::fixtures::write_text_file(dir / "9.0.0.0.txt", "x"));
  EXPECT_EQ(fold_defender_platform_dirs(dir.path()), dir / "4.18.1.1" / kDefenderScannerName);
}

TEST(DefenderPlatform, NoCandidateOrNoFolderGivesNone) {
  auto dir = platform_folder();
  EXPECT_EQ(fold_defender_platform_dirs(dir.path()), std::nullopt);
  EXPECT_EQ(fold_defender_platform_dirs(dir / "missing"), std::nullopt);
}

TEST(DefenderPlatform, StepKeepsTheGreaterPath) {
  auto dir = platform_folder();
  scanner_in(dir / "b");
  scanner_in(dir / "a");
  // Folder c is never created, so its entry must leave the result at nullopt.
  const std::filesystem::directory_entry a(dir / "a"), b(dir / "b"), missing(dir / "c");
  EXPECT_EQ(next_defender_platform_dir(std::nullopt, a), dir / "a" / kDefenderScannerName);
  EXPECT_EQ(next_defender_platform_dir(dir / "b" / kDefenderScannerName, a), dir / "b" / kDefenderScannerName);
  EXPECT_EQ(next_defender_platform_dir(dir / "a" / kDefenderScannerName, b), dir / "b" / kDefenderScannerName);
  EXPECT_EQ(next_defender_platform_dir(std::nullopt, missing), std::nullopt);
}

}  // namespace
}  // namespace nuvex::core::manager::helpers
