/*
 * Checks that a timestamp text sent by a server becomes the modification time of a file. A fixture
 * supplies a temporary folder and reads times back through stat, and a table of texts drives the
 * accepted and refused forms. Refused text must leave the old time in place and return an error
 * that quotes the text. Two further tests pin down that access time and content are not changed
 * and that a missing file is not created.
 */
#include "nuvex-engine/storage/server_timestamp.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::engine::storage {
namespace {

namespace fs = std::filesystem;

class StampFolder : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may dereference
  // dir_ without checking it.
  void SetUp() override { ASSERT_TRUE(dir_.has_value()) << dir_.error(); }

  fs::path make_file(const char* name) {
    const fs::path p = *dir_ / name;
    // The temporary stream closes at the end of this statement, so the write is finished before a
    // test stamps the file; a later close could move the time again.
    std::ofstream(p) << "payload";
    return p;
  }
  // Whole seconds are enough, since the accepted texts carry no fractions. A failed stat gives
  // nullopt, which does not equal any expected number.
  static std::optional<long long> mtime(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    return static_cast<long long>(st.st_mtim.tv_sec);
  }
  static std::optional<long long> atime(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    return static_cast<long long>(st.st_atim.tv_sec);
  }

  // GoogleTest builds a new fixture object for each test, so each one gets a folder of its own.
  std::expected<nuvex::testing::fixtures::TempDir, std::string> dir_ =
      nuvex::testing::fixtures::TempDir::create("stamp");
};

struct StampCase {
  const char* name;
  const char* text;
  std::optional<long long> seconds;  // none: refused
};

void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }

constexpr long long kBackToTheFuture = 1445412480;  // 2015-10-21 07:28:00 UTC

// Joins the folder fixture with a parameter, so the table can run on real files while the plain
// tests share the same helpers.
class ServerTimestamp : public StampFolder, public ::testing::WithParamInterface<StampCase> {};

TEST_P(ServerTimestamp, StampsModificationTime) {
  const auto& c = GetParam();
  const fs::path file = make_file("f.bin");
  // Needed by the refused cases, which have no expected number and compare with the time from
  // before the call.
  const auto before = mtime(file);
  const auto result = apply_server_timestamp(file, c.text);
  if (c.seconds) {
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(mtime(file), *c.seconds);
  } else {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, std::errc::invalid_argument);
    // The text is quoted as given; for the empty case the message ends right after the colon and
    // space.
    EXPECT_EQ(result.error().message, std::string("unrecognized timestamp format: ") + c.text);
    EXPECT_EQ(mtime(file), before);
  }
}

// Every accepted form names the same instant: 09:28 at +0200 and 00:28 PDT, seven hours behind
// UTC, are both 07:28 UTC, absent seconds count as 0, and year 15 means 2015. The ISO-like forms
// are read as UTC and refuse a zone, while the mail-style form requires one. A day name may be
// left out, but a wrong one is refused.
INSTANTIATE_TEST_SUITE_P(
    Forms, ServerTimestamp,
    ::testing::Values(StampCase{"HttpDate", "Wed, 21 Oct 2015 07:28:00 GMT", kBackToTheFuture},
                      StampCase{"SpaceSeparated", "2015-10-21 07:28:00", kBackToTheFuture},
                      StampCase{"TSeparated", "2015-10-21T07:28:00", kBackToTheFuture},
                      StampCase{"SurroundingBlanks", "  2015-10-21T07:28:00\t", kBackToTheFuture},
                      StampCase{"NumericZone", "Wed, 21 Oct 2015 09:28:00 +0200", kBackToTheFuture},
                      StampCase{"NamedZone", "Wed, 21 Oct 2015 00:28:00 PDT", kBackToTheFuture},
                      StampCase{"NoDayName", "21 Oct 2015 07:28 GMT", kBackToTheFuture},
                      StampCase{"TrailingZoneRefused", "2015-10-21T07:28:00Z", std::nullopt},
                      StampCase{"ImpossibleDay", "2015-02-30 07:28:00", std::nullopt},
                      StampCase{"Empty", "", std::nullopt},
                      StampCase{"WrongDayName", "Foo, 21 Oct 2015 07:28:00 GMT", std::nullopt},
                      StampCase{"DayNameContradictsDate", "Thu, 21 Oct 2015 07:28:00 GMT",
                                std::nullopt},
                      StampCase{"TwoDigitYear", "Wed, 21 Oct 15 07:28:00 GMT", kBackToTheFuture},
                      StampCase{"NoZone", "Wed, 21 Oct 2015 07:28:00", std::nullopt}));

TEST_F(StampFolder, StampLeavesAccessTimeAndContentAlone) {
  const fs::path file = make_file("keep.bin");
  ASSERT_TRUE(apply_server_timestamp(file, "2015-10-21 07:28:00").has_value());
  // Taken between the two stamps, so the comparison below covers the second call alone.
  const auto access = atime(file);
  ASSERT_TRUE(apply_server_timestamp(file, "1994-11-06 08:49:37").has_value());
  // 784111777 is 1994-11-06 08:49:37 UTC, so a second stamp replaces the first and may go back in
  // time.
  EXPECT_EQ(mtime(file), 784111777);
  // Compared before the file is opened below, because reading the content can itself update the
  // access time.
  EXPECT_EQ(atime(file), access);
  std::ifstream in(file);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "payload");
}

TEST_F(StampFolder, MissingFileIsNotCreated) {
  const fs::path file = *dir_ / "absent.bin";
  // The text is a valid one, so the error can only come from the missing file.
  const auto result = apply_server_timestamp(file, "2015-10-21 07:28:00");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace nuvex::engine::storage
