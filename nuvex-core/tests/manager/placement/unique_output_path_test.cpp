/*
 * Checks which path is picked for an output when the wanted one may be taken on disk, in the set
 * of planned outputs, or in both. A taken name gets a number from 2 upwards, put before its last
 * extension. The table rows run in a temporary folder of their own, and two more tests cover a
 * dangling link and names that run out.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-core/manager/placement/unique_output_path.hpp"
#include "nuvex-engine/naming/unique_file_name.hpp"
#include "support/files.hpp"

namespace nuvex::core::manager::placement {
namespace {

struct OutputCase {
  const char* label;
  const char* wanted;
  std::vector<const char*> on_disk;
  std::vector<const char*> planned;
  const char* expected;
};
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.label; }

class UniqueOutputPath : public ::testing::TestWithParam<OutputCase> {};

TEST_P(UniqueOutputPath, FreeOnDiskAndInThePlan) {
  const auto& c = GetParam();
  auto dir = test::temp_dir("outputs");
  for (const char* name : c.on_disk) test::touch(dir / name);
  PlannedOutputs planned;
  for (const char* name : c.planned) planned.insert(dir / name);
  EXPECT_EQ(unique_output_path(dir / c.wanted, planned), dir / c.expected);
  EXPECT_EQ(planned.size(), c.planned.size()) << "the result is not added to the plan";
}

// With movie.mp4 on disk and movie (2).mp4 in the plan, the first name free in both is movie
// (3).mp4. In the last row dir/./out.mkv leads to the same file as dir/out.mkv but is a different
// path value, so it blocks nothing.
INSTANTIATE_TEST_SUITE_P(
    Names, UniqueOutputPath,
    ::testing::Values(OutputCase{"FreeIsKept", "movie.mp4", {}, {}, "movie.mp4"},
                      OutputCase{"DiskAndPlanTogether", "movie.mp4", {"movie.mp4"}, {"movie (2).mp4"}, "movie (3).mp4"},
                      OutputCase{"LastExtensionOnly", "archive.tar.gz", {"archive.tar.gz"}, {}, "archive.tar (2).gz"},
                      OutputCase{"LeadingDotIsNoExtension", ".config", {".config"}, {}, ".config (2)"},
                      OutputCase{"NoExtension", "notes", {"notes"}, {}, "notes (2)"},
                      OutputCase{"PlannedButFreeOnDisk", "out.mkv", {}, {"out.mkv"}, "out (2).mkv"},
                      OutputCase{"PlanIsComparedExactly", "out.mkv", {}, {"./out.mkv"}, "out.mkv"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(UniqueOutputPathLinks, DanglingLinkCountsAsTaken) {
  auto dir = test::temp_dir("outputs");
  std::filesystem::create_symlink(dir / "nowhere", dir / "clip.mp4");
  EXPECT_EQ(unique_output_path(dir / "clip.mp4", {}), dir / "clip (2).mp4");
}

TEST(UniqueOutputPathFull, EverythingTakenGivesNone) {
  auto dir = test::temp_dir("outputs");
  test::touch(dir / "f.txt");
  PlannedOutputs planned;
  for (std::uint32_t n = 2; n <= engine::naming::kNumberingBound; ++n) {
    const auto name = engine::naming::numbered_candidate("f.txt", n);
    // Even numbers go to disk and odd ones into the plan, so a search that looked at one of the
    // two would stop at 2 or 3.
    if (n % 2 == 0) {
      test::touch(dir / name);
    } else {
      planned.insert(dir / name);
    }
  }
  EXPECT_EQ(unique_output_path(dir / "f.txt", planned), std::nullopt);
  // 9999 is odd, so it sits in the plan, and erasing it frees that one name.
  planned.erase(dir / "f (9999).txt");
  EXPECT_EQ(unique_output_path(dir / "f.txt", planned), dir / "f (9999).txt");
}

}  // namespace
}  // namespace nuvex::core::manager::placement
