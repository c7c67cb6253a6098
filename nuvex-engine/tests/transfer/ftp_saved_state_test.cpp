/*
 * Checks the rule that tells whether a file on an FTP server still matches a saved download: a
 * size known on one side alone counts as a change, while times count only when both sides have
 * one. Each table row becomes one test, which builds the saved state and the server's file from
 * it.
 */
#include "nuvex-engine/transfer/ftp_saved_state.hpp"

#include <gtest/gtest.h>

namespace nuvex::engine::transfer {
namespace {

struct ChangeRow {
  const char* name;
  std::optional<std::uint64_t> saved_size;
  std::optional<std::string> saved_time;
  std::optional<std::uint64_t> server_size;
  std::optional<std::string> server_time;
  bool changed;
};
// gtest finds this overload through the row's namespace and shows the name in messages; without it
// a row would be printed as raw bytes.
void PrintTo(const ChangeRow& row, std::ostream* os) { *os << row.name; }

class FtpFileChanged : public ::testing::TestWithParam<ChangeRow> {};

TEST_P(FtpFileChanged, BySizeOrByBothTimes) {
  records::ResumeState saved;
  saved.kind = records::ResumeKind::Ftp;
  saved.total_size = GetParam().saved_size;
  saved.last_modified = GetParam().saved_time;
  EXPECT_EQ(ftp_file_changed(saved, FtpServerFile{GetParam().server_size, GetParam().server_time, true}),
            GetParam().changed);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FtpFileChanged,
    ::testing::Values(ChangeRow{"SameSizeAndTime", 10, "2025-01-01 00:00:00", 10, "2025-01-01 00:00:00", false},
                      ChangeRow{"OtherSize", 10, std::nullopt, 11, std::nullopt, true},
                      ChangeRow{"SizeOnlyOnOneSide", 10, std::nullopt, std::nullopt, std::nullopt, true},
                      ChangeRow{"NoSizeOnEitherSide", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
                      ChangeRow{"OtherTime", 10, "2025-01-01 00:00:00", 10, "2025-01-02 00:00:00", true},
                      ChangeRow{"TimeOnlyOnOneSide", 10, "2025-01-01 00:00:00", 10, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::engine::transfer
