#include "nuvex-engine/records/error_text.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <set>

namespace nuvex::engine::records {
namespace {

using records::EngineError;

struct TextCase {
  EngineError error;
  const char* short_form;
  const char* explanation;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << kind_name(c.error.kind()); }

class ErrorTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(ErrorTexts, ShortTextAndExplanation) {
  const auto& c = GetParam();
  EXPECT_EQ(short_text(c.error), c.short_form);
  EXPECT_EQ(fmt::format("{}", c.error), c.short_form);
  EXPECT_EQ(error_explanation(c.error), c.explanation);
}

const TextCase kTextCases[] = {
    TextCase{EngineError::http(418), "server responded with HTTP 418",
             "The server responded with HTTP 418."},
    TextCase{EngineError::network("connection refused"), "network error: connection refused",
             "Network problem: connection refused."},
    TextCase{EngineError::timeout(), "connection timed out",
             "The connection timed out. Check your network and try again."},
    TextCase{EngineError::io("Permission denied"), "disk error: Permission denied",
             "Could not write the file: Permission denied."},
    TextCase{EngineError::no_space(5'000'000, 3'000'000),
             "not enough disk space: 5000000 bytes needed, 3000000 available",
             "Not enough disk space (5 MiB needed, 2 MiB free)."},
    TextCase{EngineError::validator_mismatch(),
             "the file on the server has changed since the download started",
             "The file on the server has changed since the download started. Restart the "
             "download."},
    TextCase{EngineError::range_not_supported(),
             "the server does not support resuming (byte ranges)",
             "The server does not support resuming this download."},
    TextCase{EngineError::auth_required(), "authentication required",
             "The server requires a user name and password (or the given ones were "
             "rejected)."},
    TextCase{EngineError::link_expired(), "the download link has expired",
             "The download link has expired. Refresh the download address from the web page."},
    TextCase{EngineError::browser_check(), "the site only lets a web browser download this file",
             "This site lets only a web browser download the file (it checks for robots). "
             "Download it in your browser."},
    TextCase{EngineError::web_page(), "the server sent a web page instead of the file",
             "The server sent a web page instead of the file. The link may have expired or "
             "may only work in the browser."},
    // Both digests in the short text, neither in the explanation; both say where the bytes are.
    TextCase{EngineError::checksum_mismatch("abc123", "def456", "/dl/f.iso.vandupart"),
             "checksum mismatch: expected abc123, got def456; the downloaded bytes are kept in /dl/f.iso.vandupart",
             "The downloaded file does not match the expected checksum; it may be corrupted. Its bytes are kept in "
             "/dl/f.iso.vandupart."},
    TextCase{EngineError::cancelled(), "download cancelled", "The download was cancelled."},
    TextCase{EngineError::paused(), "download paused", "The download is paused."},
    TextCase{EngineError::invalid_url("empty host"), "invalid URL: empty host",
             "The address is not valid: empty host."},
    // The whole destination path in both texts.
    TextCase{EngineError::file_exists("/home/u/Downloads/report.pdf"),
             "file already exists: /home/u/Downloads/report.pdf",
             "The file /home/u/Downloads/report.pdf already exists."},
    TextCase{EngineError::ftp("550 not found"), "FTP error: 550 not found",
             "FTP error: 550 not found."},
    TextCase{EngineError::hls("no variants"), "HLS error: no variants",
             "Could not download the HLS stream: no variants."},
    TextCase{EngineError::dash("no periods"), "DASH error: no periods",
             "Could not download the DASH stream: no periods."},
    TextCase{EngineError::remux("exit 1"), "ffmpeg failed: exit 1",
             "Could not merge the video: exit 1."},
    TextCase{EngineError::unsupported("rtmp"), "unsupported: rtmp",
             "This download is not supported: rtmp."},
    TextCase{EngineError::invalid_resume_state("media state missing"),
             "invalid resume state: media state missing",
             "The saved download state is not usable (media state missing); restart the "
             "download."},
    TextCase{EngineError::internal("writer gone"), "internal error: writer gone",
             "Internal error: writer gone."},
};

INSTANTIATE_TEST_SUITE_P(EveryKind, ErrorTexts, ::testing::ValuesIn(kTextCases));

TEST(ErrorTexts, TableCoversEveryKind) {
  std::set<records::EngineErrorKind> kinds;
  for (const auto& c : kTextCases) kinds.insert(c.error.kind());
  EXPECT_EQ(kinds.size(), records::engine_error_kind_count);
}

TEST(ErrorTexts, HttpStatusSelectsExplanation) {
  struct Case {
    std::uint16_t status;
    const char* text;
  };
  const Case cases[] = {
      {401, "The server requires a user name and password (or the given ones were rejected)."},
      {403, "Access to the file was denied by the server (HTTP 403)."},
      {404, "The file was not found on the server (HTTP 404)."},
      {410, "The file is no longer available on the server (HTTP 410)."},
      {499, "The server responded with HTTP 499."},
      {500, "The server reported an internal error (HTTP 500). Try again later."},
      {503, "The server reported an internal error (HTTP 503). Try again later."},
      {599, "The server reported an internal error (HTTP 599). Try again later."},
      {600, "The server responded with HTTP 600."},
      {0, "The server responded with HTTP 0."},
      {65535, "The server responded with HTTP 65535."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_explanation(EngineError::http(c.status)), c.text) << c.status;
  }
  EXPECT_EQ(error_explanation(EngineError::http(401)),
            error_explanation(EngineError::auth_required()));
  EXPECT_EQ(short_text(EngineError::http(410)), "server responded with HTTP 410");
}

// A server's status names the address that answered, without its secrets, in both texts; the
// explanation keeps the status's own sentence and puts the address before its full stop.
TEST(ErrorTexts, HttpStatusNamesTheRedactedAddress) {
  struct Case {
    std::uint16_t status;
    const char* short_form;
    const char* explanation;
  };
  const Case cases[] = {
      {404, R"(server responded with HTTP 404: "http://127.0.0.1:8080/missing.bin")",
       R"(The file was not found on the server (HTTP 404): "http://127.0.0.1:8080/missing.bin".)"},
      {503, R"(server responded with HTTP 503: "http://127.0.0.1:8080/missing.bin")",
       R"(The server reported an internal error (HTTP 503): "http://127.0.0.1:8080/missing.bin". Try again later.)"},
      {401, R"(server responded with HTTP 401: "http://127.0.0.1:8080/missing.bin")",
       R"(The server requires a user name and password (or the given ones were rejected): "http://127.0.0.1:8080/missing.bin".)"},
      {418, R"(server responded with HTTP 418: "http://127.0.0.1:8080/missing.bin")",
       R"(The server responded with HTTP 418: "http://127.0.0.1:8080/missing.bin".)"},
  };
  for (const auto& c : cases) {
    const auto error = EngineError::http(c.status, "http://user:secret@127.0.0.1:8080/missing.bin?token=abc#top");
    EXPECT_EQ(short_text(error), c.short_form) << c.status;
    EXPECT_EQ(error_explanation(error), c.explanation) << c.status;
  }
  EXPECT_EQ(EngineError::http(404, "https://u:p@example.test/f?k=1").get<engine_error::Http>()->address,
            "https://example.test/f");  // the secret never enters the value
}

// The sizes in the largest unit they reach (B, KiB, MiB), the needed one rounded up and the free
// one down: a shortfall under a MiB is named as it is.
TEST(ErrorTexts, NoSpaceNamesTheSizesInTheirUnitNeededUpAndFreeDown) {
  struct Case {
    std::uint64_t needed, available;
    const char* text;
  };
  const Case cases[] = {
      {65'536, 12'288, "Not enough disk space (64 KiB needed, 12 KiB free)."},
      {65'537, 12'289, "Not enough disk space (65 KiB needed, 12 KiB free)."},
      {1, 1'048'575, "Not enough disk space (1 B needed, 1023 KiB free)."},
      {0, 0, "Not enough disk space (0 B needed, 0 B free)."},
      {1'048'575, 1'023, "Not enough disk space (1 MiB needed, 1023 B free)."},
      {1'048'576, 1'048'576, "Not enough disk space (1 MiB needed, 1 MiB free)."},
      {1'048'577, 2'097'151, "Not enough disk space (2 MiB needed, 1 MiB free)."},
      {UINT64_MAX, UINT64_MAX,
       "Not enough disk space (17592186044416 MiB needed, 17592186044415 MiB free)."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_explanation(EngineError::no_space(c.needed, c.available)), c.text) << c.needed;
  }
}

TEST(ErrorTexts, DiskErrorThatIsNotFullReadsAsDiskError) {
  const std::error_code denied(EACCES, std::system_category());
  const auto e = EngineError::from_io(denied, 10);
  EXPECT_EQ(short_text(e), "disk error: " + denied.message());
  EXPECT_EQ(short_text(EngineError::from_io(std::error_code(ENOSPC, std::system_category()), 7)),
            "not enough disk space: 7 bytes needed, 0 available");
}

}  // namespace
}  // namespace nuvex::engine::records
