#include "nuvex-engine/records/engine_error.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

namespace nuvex::engine::records {
namespace {

struct DebugCase {
  EngineError error;
  const char* text;
};

void PrintTo(const DebugCase& c, std::ostream* os) { *os << kind_name(c.error.kind()); }

class EngineErrorDebug : public ::testing::TestWithParam<DebugCase> {};

TEST_P(EngineErrorDebug, NamesKindThenFields) {
  EXPECT_EQ(debug_text(GetParam().error), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EngineErrorDebug,
    ::testing::Values(
        DebugCase{EngineError::http(404), "Http { status: 404 }"},
        DebugCase{EngineError::network("connection refused"),
                  R"(Network { message: "connection refused" })"},
        DebugCase{EngineError::timeout(), "Timeout"},
        DebugCase{EngineError::io("a \"b\"\\c\n"), R"(Io { message: "a \"b\"\\c\n" })"},
        DebugCase{EngineError::no_space(18446744073709551615ull, 0),
                  "NoSpace { needed: 18446744073709551615, available: 0 }"},
        DebugCase{EngineError::validator_mismatch(), "ValidatorMismatch"},
        DebugCase{EngineError::range_not_supported(), "RangeNotSupported"},
        DebugCase{EngineError::auth_required(), "AuthRequired"},
        DebugCase{EngineError::link_expired(), "LinkExpired"},
        DebugCase{EngineError::browser_check(), "BrowserCheck"},
        DebugCase{EngineError::web_page(), "WebPage"},
        DebugCase{EngineError::checksum_mismatch("ab", "cd", "/tmp/x.bin"),
                  R"(ChecksumMismatch { expected: "ab", actual: "cd", path: "/tmp/x.bin" })"},
        DebugCase{EngineError::cancelled(), "Cancelled"},
        DebugCase{EngineError::paused(), "Paused"},
        DebugCase{EngineError::invalid_url("empty host"),
                  R"(InvalidUrl { message: "empty host" })"},
        DebugCase{EngineError::file_exists("/d/report.pdf"),
                  R"(FileExists { path: "/d/report.pdf" })"},
        DebugCase{EngineError::ftp("550"), R"(Ftp { message: "550" })"},
        DebugCase{EngineError::hls("m"), R"(Hls { message: "m" })"},
        DebugCase{EngineError::dash("m"), R"(Dash { message: "m" })"},
        DebugCase{EngineError::remux("m"), R"(Remux { message: "m" })"},
        DebugCase{EngineError::unsupported("m"), R"(Unsupported { message: "m" })"},
        DebugCase{EngineError::invalid_resume_state("segments do not partition the file"),
                  R"(InvalidResumeState { message: "segments do not partition the file" })"},
        DebugCase{EngineError::internal(std::string("nul\0bel\x07", 8)),
                  R"(Internal { message: "nul\u{0}bel\u{7}" })"}));

TEST(EngineError, KindsKeepTheirStableValuesInOrder) {
  const EngineError all[] = {
      EngineError::http(1),
      EngineError::network(""),
      EngineError::timeout(),
      EngineError::io(""),
      EngineError::no_space(0, 0),
      EngineError::validator_mismatch(),
      EngineError::range_not_supported(),
      EngineError::auth_required(),
      EngineError::link_expired(),
      EngineError::browser_check(),
      EngineError::web_page(),
      EngineError::checksum_mismatch("", "", ""),
      EngineError::cancelled(),
      EngineError::paused(),
      EngineError::invalid_url(""),
      EngineError::file_exists(""),
      EngineError::ftp(""),
      EngineError::hls(""),
      EngineError::dash(""),
      EngineError::remux(""),
      EngineError::unsupported(""),
      EngineError::invalid_resume_state(""),
      EngineError::internal(""),
  };
  ASSERT_EQ(std::size(all), engine_error_kind_count);
  for (std::size_t i = 0; i < std::size(all); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(all[i].kind()), i) << debug_text(all[i]);
  }
  EXPECT_EQ(static_cast<int>(EngineErrorKind::Internal), 22);
}

TEST(EngineError, HttpKeepsEachStatusApart) {
  const auto e404 = EngineError::http(404);
  const auto e410 = EngineError::http(410);
  const auto e503 = EngineError::http(503);
  EXPECT_NE(e404, e410);
  EXPECT_NE(e410, e503);
  EXPECT_NE(e404, e503);
  EXPECT_EQ(e404, EngineError::http(404));
  ASSERT_NE(e410.get<engine_error::Http>(), nullptr);
  EXPECT_EQ(e410.get<engine_error::Http>()->status, 410);
  EXPECT_EQ(e503.get<engine_error::Http>()->status, 503);
  EXPECT_EQ(EngineError::http(65535).get<engine_error::Http>()->status, 65535);
  EXPECT_EQ(e404.get<engine_error::Network>(), nullptr);
}

TEST(EngineError, CopyOwnsItsTexts) {
  auto original = EngineError::checksum_mismatch("aa", "bb", "/x/file");
  const EngineError copy = original;
  original = EngineError::internal("replaced");
  ASSERT_NE(copy.get<engine_error::ChecksumMismatch>(), nullptr);
  EXPECT_EQ(copy.get<engine_error::ChecksumMismatch>()->expected, "aa");
  EXPECT_EQ(copy.get<engine_error::ChecksumMismatch>()->path, "/x/file");
}

TEST(NotEnoughSpace, MessageShowsGigabytesWithOneDecimal) {
  struct Case {
    std::uint64_t needed, free;
    const char* text;
  };
  const Case cases[] = {
      {4'320'000'000, 1'200'000'000,
       "Not enough free disk space to put the video together: it needs about 4.3 GB, 1.2 GB is "
       "free"},
      {0, 0,
       "Not enough free disk space to put the video together: it needs about 0.0 GB, 0.0 GB "
       "is free"},
      {67'108'864, 999'999'999,
       "Not enough free disk space to put the video together: it needs about 0.1 GB, 1.0 GB is "
       "free"},
      {1'234'000'000'000, 4'960'000'000,
       "Not enough free disk space to put the video together: it needs about 1234.0 GB, 5.0 GB "
       "is free"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ((NotEnoughSpace{c.needed, c.free}.message()), c.text);
  }
  EXPECT_EQ(debug_text(NotEnoughSpace{4'320'000'000, 1'200'000'000}),
            "NotEnoughSpace { needed: 4320000000, free: 1200000000 }");
}

}  // namespace
}  // namespace nuvex::engine::records

namespace nuvex::engine::records {
namespace {

TEST(EngineErrorFromIo, FullDiskGivesNoSpaceWithNeededAndNothingAvailable) {
  struct Case {
    std::error_code error;
    bool no_space;
  };
  const Case cases[] = {
      {std::error_code(ENOSPC, std::system_category()), true},
      {std::error_code(EDQUOT, std::system_category()), true},
      {std::make_error_code(std::errc::no_space_on_device), true},
      {std::error_code(EACCES, std::system_category()), false},
      {std::make_error_code(std::errc::io_error), false},
  };
  for (const auto& c : cases) {
    const auto e = EngineError::from_io(c.error, 4096);
    if (c.no_space) {
      EXPECT_EQ(e, EngineError::no_space(4096, 0)) << c.error.message();
    } else {
      EXPECT_EQ(e, EngineError::io(c.error.message())) << c.error.message();
    }
  }
  EXPECT_EQ(EngineError::from_io(std::error_code(ENOSPC, std::system_category()), 0),
            EngineError::no_space(0, 0));
}

}  // namespace
}  // namespace nuvex::engine::records
