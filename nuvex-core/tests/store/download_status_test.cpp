/*
 * Sends the text form of a download status both ways: listed texts through status_from_str, with
 * idle expected for what is not an exact name, and listed statuses through status_name and back.
 */
#include <gtest/gtest.h>

#include "nuvex-core/store/download_item.hpp"

namespace nuvex::core::store {
namespace {

struct StatusCase {
  const char* text;
  DownloadStatus status;
};
// gtest calls this to show the parameter in its output; the quotes make the empty text and a
// trailing space visible.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class StatusFromStr : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusFromStr, ExactNamesElseIdle) { EXPECT_EQ(status_from_str(GetParam().text), GetParam().status); }

// "Completed" and "paused " miss a real name by one capital and one space, so matching must
// neither fold case nor trim.
INSTANTIATE_TEST_SUITE_P(
    Texts, StatusFromStr,
    ::testing::Values(StatusCase{"queued", DownloadStatus::queued}, StatusCase{"connecting", DownloadStatus::connecting},
                      StatusCase{"downloading", DownloadStatus::downloading},
                      StatusCase{"retrying", DownloadStatus::retrying}, StatusCase{"paused", DownloadStatus::paused},
                      StatusCase{"processing", DownloadStatus::processing},
                      StatusCase{"completed", DownloadStatus::completed}, StatusCase{"failed", DownloadStatus::failed},
                      StatusCase{"idle", DownloadStatus::idle}, StatusCase{"Completed", DownloadStatus::idle},
                      StatusCase{"", DownloadStatus::idle}, StatusCase{"paused ", DownloadStatus::idle}));

TEST(StatusName, ReadsBackAsItself) {
  for (auto s : {DownloadStatus::idle, DownloadStatus::queued, DownloadStatus::connecting, DownloadStatus::downloading,
                 DownloadStatus::retrying, DownloadStatus::paused, DownloadStatus::processing, DownloadStatus::completed,
                 DownloadStatus::failed}) {
    // The streamed name tells which pass of the loop failed.
    EXPECT_EQ(status_from_str(status_name(s)), s) << status_name(s);
  }
}

}  // namespace
}  // namespace nuvex::core::store
