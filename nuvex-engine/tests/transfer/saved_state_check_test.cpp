/*
 * Checks the decision made about a saved download state before it is used: resume it, start over
 * with a notice, or start fresh. The first suite covers the path rule that tells whether a part
 * file belongs to the download. The later tests write a real part file in a temporary folder, pass
 * a state to check_saved_state, then look at both the verdict and what is left on disk. The two
 * are linked, since a rejected state's part file is deleted only when that path rule accepts it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>

#include "nuvex-engine/transfer/saved_state_check.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::engine::transfer {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;
using records::ResumeState;
using records::SegmentState;

constexpr std::string_view kSuffix = ".vandupart";

struct OwnPartCase {
  const char* name;
  const char* part;
  const char* final_path;
  bool own;
};
void PrintTo(const OwnPartCase& c, std::ostream* out) { *out << c.name; }

// The test creates none of these paths. Both sides are normalised first:
// "/dl/sub/../f.bin.vandupart" and "/dl/./f.bin" meet at "/dl/f.bin", while
// "/dl/../etc/f.bin.vandupart" turns into a file in "/etc" and is refused. Plain joining of the
// strings is not enough: "dl/f.bin" and "/dl/" each give exactly the listed part path once the
// suffix is added, yet are refused for being relative and for having no file name.
const OwnPartCase kOwnPartCases[] = {
    {"FinalPathWithTheSuffix", "/dl/f.bin.vandupart", "/dl/f.bin", true},
    {"SameAfterNormalising", "/dl/sub/../f.bin.vandupart", "/dl/./f.bin", true},
    {"AnotherSuffix", "/dl/f.bin.part", "/dl/f.bin", false},
    {"AnotherName", "/dl/g.bin.vandupart", "/dl/f.bin", false},
    {"AnotherFolder", "/elsewhere/f.bin.vandupart", "/dl/f.bin", false},
    {"TheFinalFileItself", "/dl/f.bin", "/dl/f.bin", false},
    {"AFileInsideAFolderOfTheFinalName", "/dl/f.bin/.vandupart", "/dl/f.bin", false},
    {"ClimbingOutOfTheFolder", "/dl/../etc/f.bin.vandupart", "/dl/f.bin", false},
    {"RelativePaths", "dl/f.bin.vandupart", "dl/f.bin", false},
    {"NoPartPath", "", "/dl/f.bin", false},
    {"NoFinalPath", "/dl/.vandupart", "", false},
    {"FinalPathWithoutAName", "/dl/.vandupart", "/dl/", false},
};

class OwnPartFile : public ::testing::TestWithParam<OwnPartCase> {};

TEST_P(OwnPartFile, IsTheFinalPathAndSuffixInTheSameFolder) {
  const OwnPartCase& c = GetParam();
  EXPECT_EQ(is_own_part_file(c.part, c.final_path, kSuffix), c.own);
}

INSTANTIATE_TEST_SUITE_P(Cases, OwnPartFile, ::testing::ValuesIn(kOwnPartCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A saved state of "<dir>/f.bin" whose part file (at `part`, relative to the folder) exists.
struct SavedFiles {
  fixtures::TempDir dir = std::move(fixtures::TempDir::create("saved-state").value());

  // The state is valid as built: its one segment covers bytes 0 to 100 of a 100-byte file, with 50
  // already confirmed. A rejection therefore comes from the part path chosen or from what the test
  // changes afterwards.
  ResumeState state(const fs::path& part) {
    ResumeState s;
    s.url = "http://127.0.0.1:1/f.bin";
    s.final_path = dir / "f.bin";
    s.part_path = dir.path() / part;
    s.total_size = 100;
    s.resumable = true;
    s.segments = {SegmentState{0, 50, 100}};
    // A part path such as "sub/f.bin.vandupart" needs its folder before the file can be written.
    fs::create_directories(s.part_path.parent_path());
    EXPECT_TRUE(fixtures::write_text_file(s.part_path, std::string(100, 'x')).has_value());
    return s;
  }
};

// `change` runs after the part file has been written, so it alters only the state and not the
// disk.
struct RejectCase {
  const char* name;
  const char* part;
  std::function<void(ResumeState&)> change;
  const char* notice;  // a part of the notice
  bool part_removed;
};
void PrintTo(const RejectCase& c, std::ostream* out) { *out << c.name; }

// The first four rows name the download's own part file, which goes whatever the reason for the
// rejection. The last four name some other file, which must survive. The gap row leaves bytes 60
// to 70 uncovered, and a total of 99 disagrees with a segment ending at 100. The last two rows
// change nothing, so the foreign part path alone gets them rejected.
const RejectCase kRejectCases[] = {
    {"NotResumable", "f.bin.vandupart", [](ResumeState& s) { s.resumable = false; },
     "the download cannot be resumed; starting over", true},
    {"AnotherKind", "f.bin.vandupart", [](ResumeState& s) { s.kind = records::ResumeKind::Ftp; },
     "the download cannot be resumed; starting over", true},
    {"SegmentsWithAGap", "f.bin.vandupart",
     [](ResumeState& s) { s.segments = {SegmentState{0, 50, 60}, SegmentState{70, 70, 100}}; },
     "segments do not partition the file", true},
    {"NewerVersion", "f.bin.vandupart", [](ResumeState& s) { s.version = 2; }, "newer version", true},
    {"NotResumableNamingAnotherFile", "notes.txt", [](ResumeState& s) { s.resumable = false; },
     "the download cannot be resumed; starting over", false},
    {"InvalidNamingAnotherFile", "notes.txt", [](ResumeState& s) { s.total_size = 99; },
     "segments do not cover the whole file", false},
    {"ValidNamingAnotherDownloadsPartFile", "other.bin.vandupart", [](ResumeState&) {},
     "the download cannot be resumed; starting over", false},
    {"ValidNamingAPartFileInAnotherFolder", "sub/f.bin.vandupart", [](ResumeState&) {},
     "the download cannot be resumed; starting over", false},
};

class RejectedState : public ::testing::TestWithParam<RejectCase> {};

TEST_P(RejectedState, StartsOverUnderTheSavedFinalPathAndRemovesOnlyItsOwnPartFile) {
  const RejectCase& c = GetParam();
  SavedFiles files;
  ResumeState state = files.state(c.part);
  c.change(state);
  // Both paths are copied before the check, so the expectations below do not depend on what
  // happens to `state`.
  const fs::path part = state.part_path;
  const fs::path final_path = state.final_path;

  const auto verdict = check_saved_state(state, kSuffix);

  EXPECT_FALSE(verdict.resume.has_value());
  // The final path is reported even when the part file is left alone, so the new start can keep
  // the saved destination.
  EXPECT_EQ(verdict.set_aside_final_path, final_path);
  // This has to stop the test on failure, because the next line dereferences the notice.
  ASSERT_TRUE(verdict.notice.has_value());
  EXPECT_NE(verdict.notice->find(c.notice), std::string::npos) << *verdict.notice;
  EXPECT_EQ(fs::exists(part), !c.part_removed);
}

INSTANTIATE_TEST_SUITE_P(Cases, RejectedState, ::testing::ValuesIn(kRejectCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Having no state is not a rejection: there is no path to set aside and nothing to tell the user.
TEST(SavedStateCheck, NoStateStartsFreshWithoutNotice) {
  const auto verdict = check_saved_state(std::nullopt, kSuffix);
  EXPECT_FALSE(verdict.resume.has_value());
  EXPECT_FALSE(verdict.set_aside_final_path.has_value());
  EXPECT_FALSE(verdict.notice.has_value());
}

TEST(SavedStateCheck, AValidStateOfItsOwnPartFileIsResumedAndTheFileKept) {
  SavedFiles files;
  const ResumeState state = files.state("f.bin.vandupart");
  const auto verdict = check_saved_state(state, kSuffix);
  // Comparing the optional with the whole state fails both when nothing is resumed and when any
  // compared field was altered.
  EXPECT_EQ(verdict.resume, state);
  EXPECT_FALSE(verdict.notice.has_value());
  EXPECT_TRUE(fs::exists(state.part_path));
}

TEST(SavedStateCheck, AMissingPartFileStartsOverWithTheSystemsReason) {
  SavedFiles files;
  ResumeState state = files.state("f.bin.vandupart");
  // The state itself stays valid and names its own part file, so the missing file is the only
  // ground for rejection. The notice must carry the system's error text, and the final path is
  // still handed back.
  fs::remove(state.part_path);
  const auto verdict = check_saved_state(state, kSuffix);
  EXPECT_FALSE(verdict.resume.has_value());
  ASSERT_TRUE(verdict.notice.has_value());
  EXPECT_NE(verdict.notice->find("No such file or directory"), std::string::npos) << *verdict.notice;
  EXPECT_EQ(verdict.set_aside_final_path, state.final_path);
}

}  // namespace
}  // namespace nuvex::engine::transfer
