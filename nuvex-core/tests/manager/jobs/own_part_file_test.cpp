/*
 * Checks when the part file named by a saved resume state counts as an item's own, and when
 * foreign_part_file gives a reason against it. Each case sets an item saved as /dl/f.bin against a
 * state whose final path may differ, and against the other rows of the table. The test creates no
 * files, so paths and rows are all that a case varies.
 */
#include "nuvex-core/manager/jobs/own_part_file.hpp"

#include <gtest/gtest.h>

#include "nuvex-base/json/records.hpp"

namespace nuvex::core::manager::jobs {
namespace {

namespace records = engine::records;
using Items = std::map<std::string, store::DownloadItem, std::less<>>;

// The part path is the final path plus a fixed suffix, so two states with the same final path also
// name the same part file. The clash cases rest on this.
records::ResumeState state_for(const std::filesystem::path& final_path) {
  records::ResumeState state;
  state.url = "https://example.test/f.bin";
  state.final_path = final_path;
  state.part_path = final_path.string() + ".vandupart";
  return state;
}

// The state is stored as JSON in resume, and that is where the row names its part file. For "/dl/f
// (1).bin" the folder is /dl and the part file is /dl/f (1).bin.vandupart, which does not clash
// with /dl/f.bin.
store::DownloadItem item_named(std::string id, const std::filesystem::path& final_path,
                               store::DownloadStatus status = store::DownloadStatus::paused) {
  store::DownloadItem item;
  item.id = std::move(id);
  item.file_name = final_path.filename().string();
  item.save_dir = final_path.parent_path();
  item.status = status;
  item.resume = json::write_value(state_for(final_path)).value();
  return item;
}

struct ForeignCase {
  const char* name;
  const char* state_final;                   // the final path the item's own state names
  std::vector<store::DownloadItem> others;  // the other rows
  std::optional<std::string> reason;
};

void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.name; }

class ForeignPartFile : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignPartFile, OnlyAPartFileOfTheItemsOwnRowAndFolderIsItsOwn) {
  const ForeignCase& c = GetParam();
  store::DownloadItem item = item_named("me", "/dl/f.bin");
  item.save_dir = "/dl/";  // a trailing separator is the same folder
  // The item's own row is in the map too and names the same part file, so the check has to skip it
  // by id or the "own" case would fail.
  Items items{{item.id, item}};
  for (const auto& other : c.others) items.emplace(other.id, other);
  EXPECT_EQ(foreign_part_file(item, state_for(c.state_final), items), c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignPartFile,
    ::testing::Values(
        ForeignCase{"own", "/dl/f.bin", {}, std::nullopt},
        ForeignCase{"own_beside_other_names", "/dl/f.bin", {item_named("b", "/dl/f (1).bin")}, std::nullopt},
        ForeignCase{"outside_the_folder", "/elsewhere/f.bin", {}, "the saved file is outside the item's folder"},
        ForeignCase{"in_a_sub_folder", "/dl/sub/f.bin", {}, "the saved file is outside the item's folder"},
        ForeignCase{"named_by_another_item", "/dl/f.bin", {item_named("b", "/dl/f.bin")},
                    "the saved part file is also named by item b"},
        ForeignCase{"named_by_a_trashed_item", "/dl/f.bin",
                    {[] {
                      auto trashed = item_named("t", "/dl/f.bin");
                      // Being trashed does not release the part file: the row keeps its resume
                      // state and still counts as naming it.
                      trashed.trashed = true;
                      return trashed;
                    }()},
                    "the saved part file is also named by item t"},
        ForeignCase{"named_by_a_completed_item", "/dl/f.bin",
                    {item_named("c", "/dl/f.bin", store::DownloadStatus::completed)}, std::nullopt},
        ForeignCase{"same_name_without_a_state", "/dl/f.bin",
                    {[] {
                      auto fresh = item_named("n", "/dl/f.bin", store::DownloadStatus::idle);
                      // Without a resume state the row names no part file, so an equal folder and
                      // file name alone make no clash.
                      fresh.resume.reset();
                      return fresh;
                    }()},
                    std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::core::manager::jobs
