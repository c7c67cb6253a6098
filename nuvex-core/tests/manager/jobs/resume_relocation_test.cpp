/*
 * Checks what becomes of an item's stored resume state when the download gets a new target path.
 * Each case first asks part_file_move which file has to move, then lets set_stored_final_path
 * rewrite the stored JSON, and reads the result back with stored_resume_state. The question about
 * the move comes first because its answer needs the old paths, which the rewrite replaces.
 */
#include "nuvex-core/manager/jobs/resume_relocation.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-core/manager/jobs/engine_request.hpp"

namespace nuvex::core::manager::jobs {
namespace {

namespace fs = std::filesystem;

// An empty string leaves resume unset, which is a different case from JSON that does not form a
// state. Text for the second case must still parse as JSON, because the result is taken with
// value().
store::DownloadItem item_with_resume(const std::string& resume) {
  store::DownloadItem item;
  item.id = "a";
  if (!resume.empty()) item.resume = json::parse(resume).value();
  return item;
}

// The paths are pasted in without escaping, so they must hold no quotes or backslashes. The media
// argument is raw JSON, not a string: the default gives a null value and kStreamMedia an object.
std::string state_with(const std::string& part, const std::string& final_path, const std::string& media = "null") {
  return R"({"version":1,"kind":"http","url":"https://example.test/f.bin","final_url":null,"part_path":")" + part +
         R"(","final_path":")" + final_path +
         R"(","total_size":10,"etag":null,"last_modified":null,"resumable":true,"segments":[{"start":0,"pos":4,"end":10}],"media":)" +
         media + "}";
}

// This object is the only difference between the inputs of StreamWorkFolderStays and Renamed, so
// it alone turns the move off.
constexpr const char* kStreamMedia =
    R"({"kind":"hls","tracks":["v"],"segment_counts":[3],"completed":[0],"work_dir":"/dl/f.bin.vandupart.d"})";

struct RelocationCase {
  std::string name;
  std::string resume;  // empty: none
  fs::path target;
  std::optional<PartFileMove> move;
  std::optional<fs::path> part_after;   // none: no state after
  // Read only when part_after is set, so a case fills both or neither.
  std::optional<fs::path> final_after;
};
void PrintTo(const RelocationCase& c, std::ostream* out) { *out << c.name; }

class ResumeRelocation : public ::testing::TestWithParam<RelocationCase> {};

TEST_P(ResumeRelocation, MovesOnlyTheOwnPartFileAndRewritesThePaths) {
  const RelocationCase& c = GetParam();
  store::DownloadItem item = item_with_resume(c.resume);
  EXPECT_EQ(part_file_move(item, c.target, ".vandupart"), c.move);
  set_stored_final_path(item, c.target, ".vandupart");
  auto state = stored_resume_state(item);
  ASSERT_EQ(state.has_value(), c.part_after.has_value()) << (item.resume ? json::to_text(*item.resume) : "(none)");
  if (state) {
    EXPECT_EQ(state->part_path, *c.part_after);
    EXPECT_EQ(state->final_path, *c.final_after);
    // The segments and the address show that the rewrite keeps the rest of the state, without
    // which the download could not go on where it stopped.
    EXPECT_EQ(state->segments.size(), 1U);
    EXPECT_EQ(state->url, "https://example.test/f.bin");
  }
}

// In Renamed the part path is the old final path plus the suffix, so the file moves to the new
// path plus the suffix. /tmp/x.part does not fit that pattern and stays, though the final path
// still changes. In SamePlace /dl//f.bin is the same place spelled differently: nothing moves, but
// the new spelling is stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResumeRelocation,
    ::testing::Values(
        RelocationCase{"Renamed", state_with("/dl/f.bin.vandupart", "/dl/f.bin"), "/dl/new.bin",
                       PartFileMove{"/dl/f.bin.vandupart", "/dl/new.bin.vandupart"}, fs::path("/dl/new.bin.vandupart"),
                       fs::path("/dl/new.bin")},
        RelocationCase{"Moved", state_with("/dl/f.bin.vandupart", "/dl/f.bin"), "/other/f.bin",
                       PartFileMove{"/dl/f.bin.vandupart", "/other/f.bin.vandupart"},
                       fs::path("/other/f.bin.vandupart"), fs::path("/other/f.bin")},
        RelocationCase{"SamePlace", state_with("/dl/f.bin.vandupart", "/dl/f.bin"), "/dl//f.bin", std::nullopt,
                       fs::path("/dl/f.bin.vandupart"), fs::path("/dl//f.bin")},
        RelocationCase{"PartFileElsewhereStaysButTheNameGoesOn", state_with("/tmp/x.part", "/dl/f.bin"),
                       "/dl/new.bin", std::nullopt, fs::path("/tmp/x.part"), fs::path("/dl/new.bin")},
        RelocationCase{"StreamWorkFolderStays", state_with("/dl/f.bin.vandupart", "/dl/f.bin", kStreamMedia),
                       "/dl/new.bin", std::nullopt, fs::path("/dl/f.bin.vandupart"), fs::path("/dl/new.bin")},
        RelocationCase{"NoState", "", "/dl/new.bin", std::nullopt, std::nullopt, std::nullopt},
        RelocationCase{"UnreadableState", R"({"part_path":"/dl/f.bin.vandupart"})", "/dl/new.bin", std::nullopt,
                       std::nullopt, std::nullopt}),
    [](const auto& info) { return info.param.name; });

// The UnreadableState case above would also pass if the JSON had been cleared, so this test
// compares the JSON itself.
TEST(ResumeRelocation, AnUnreadableStateIsLeftAsItWas) {
  store::DownloadItem item = item_with_resume(R"({"part_path":"/dl/f.bin.vandupart"})");
  const auto before = item.resume;
  set_stored_final_path(item, "/dl/new.bin", ".vandupart");
  EXPECT_EQ(item.resume, before);
}

}  // namespace
}  // namespace nuvex::core::manager::jobs
