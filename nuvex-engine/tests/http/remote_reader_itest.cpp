/*
 * Exercises RemoteFile against a scripted server: resuming cut bodies, limiting retries, clipping
 * reads at the end of the file, noticing replaced content and running two reads at once. Tests
 * script faulty replies for a path, open it through the fixture, read, and then compare the bytes,
 * the server's request log and the recorded waits. The fixture swaps the backoff and sleep
 * functions for its own, so retries take no real time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include "nuvex-engine/http/remote_reader.hpp"
#include "nuvex-engine/tests/http/support/contexts.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/http_server/gtest_fixture.hpp"

namespace nuvex::engine::http {
namespace {

using records::EngineError;
using records::EngineErrorKind;
using testing::http_server::ByteRange;
using testing::http_server::Content;
using testing::http_server::Reply;
using testing::http_server::ScriptedServerTest;

// Builds repeatable text from the letters A to Z. The term i / 97 shifts the pattern every 97
// bytes, so nearby ranges differ: bytes 0 and 1 are A and N, while bytes 97 and 98 are O and B.
// Without the shift the text would merely alternate between A and N.
std::string file_bytes(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + (i * 13 + i / 97) % 26);
  return s;
}

class RemoteReaderTest : public ScriptedServerTest {
 protected:
  RemoteFile open_file(const std::string& path) {
    auto file = RemoteFile::open(test::loopback_defaults(), test::request_for(server().url(path)));
    EXPECT_TRUE(file.has_value());
    RemoteFile remote = std::move(file.value());
    remote.set_backoff_source([] { return 0.0; });
    // Records the requested wait and returns at once; the result true lets the retry go ahead. The
    // lambda holds a pointer to the fixture, so the file must not be used after the test object is
    // gone. The lock is there because reads may run on other threads.
    remote.set_sleeper([this](std::chrono::nanoseconds wait, std::stop_token) {
      std::lock_guard lock(mutex_);
      waits_.push_back(wait);
      return true;
    });
    return remote;
  }
  std::vector<std::chrono::nanoseconds> waits() {
    std::lock_guard lock(mutex_);
    return waits_;
  }

  const std::string data_ = file_bytes(10'000);

 private:
  std::mutex mutex_;
  std::vector<std::chrono::nanoseconds> waits_;
};

TEST_F(RemoteReaderTest, ABodyCutInTheMiddleContinuesFromTheFirstMissingByte) {
  server().serve("/f", Content::of(data_).with_etag("v1"));
  // The read covers bytes 1000 to 4999. After 1500 bytes the connection is cut, so 2500 is the
  // first missing byte and the second request asks for 2500 to 4999, not for the whole range
  // again.
  server().script("/f", {Reply().cut_after(1'500)});
  RemoteFile file = open_file("/f");
  auto bytes = file.read_exact_at(1'000, 4'000);
  ASSERT_TRUE(bytes.has_value()) << records::debug_text(bytes.error());
  EXPECT_EQ(*bytes, data_.substr(1'000, 4'000));
  const auto log = server().requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].range, (ByteRange{1'000, 4'999}));
  EXPECT_EQ(log[1].range, (ByteRange{2'500, 4'999}));
  EXPECT_EQ(waits().size(), 1u);
  const auto validators = file.context()->validators();
  EXPECT_EQ(validators.total_size, 10'000u);
  EXPECT_EQ(validators.etag, "\"v1\"");
}

TEST_F(RemoteReaderTest, FourFailuresInARowEndAfterThreeWaitsAndDataResetsTheCount) {
  server().serve("/f", Content::of(data_));
  // The first four replies use up the allowed tries, and the error returned is that of the fourth,
  // 502. The fifth reply stays unused: one try too many would show as a 503 and a fifth request.
  server().script("/f", {Reply::with_status(503), Reply::with_status(503), Reply::with_status(500),
                         Reply::with_status(502), Reply::with_status(503)});
  RemoteFile file = open_file("/f");
  auto failed = file.read_exact_at(0, 100);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), EngineError::http(502));
  EXPECT_EQ(server().request_count(), 4u);
  EXPECT_EQ(waits().size(), 3u);

  // Three cuts, data each time: the count starts again after every delivered piece.
  server().script("/g", {Reply().cut_after(10), Reply().cut_after(10), Reply().cut_after(10), Reply().cut_after(10)});
  server().serve("/g", Content::of(data_));
  RemoteFile other = open_file("/g");
  // The four cut replies deliver 10 bytes each, so 40 of the 100 bytes arrive in pieces and the
  // remaining 60 come from the normally served content.
  auto whole = other.read_exact_at(0, 100);
  ASSERT_TRUE(whole.has_value()) << records::debug_text(whole.error());
  EXPECT_EQ(*whole, data_.substr(0, 100));
}

TEST_F(RemoteReaderTest, RetryAfterIsCutToTenSeconds) {
  server().serve("/f", Content::of(data_));
  server().script("/f", {Reply::with_status(503).retry_after(120)});
  RemoteFile file = open_file("/f");
  ASSERT_TRUE(file.read_exact_at(0, 10).has_value());
  ASSERT_EQ(waits().size(), 1u);
  // The backoff source returns 0.0, so the 10 seconds can come only from the server's 120, cut to
  // the reader's own limit.
  EXPECT_EQ(waits()[0], std::chrono::seconds(10));
}

struct FirstAnswerCase {
  const char* name;
  Reply reply;
  EngineError error;
};
void PrintTo(const FirstAnswerCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from a test class, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class FirstAnswerTest : public RemoteReaderTest, public ::testing::WithParamInterface<FirstAnswerCase> {};

// An answer that cannot serve random reads ends the read after one request, without waiting.
TEST_P(FirstAnswerTest, EndsTheReadAtOnce) {
  server().serve("/f", Content::of(data_));
  server().script("/f", {GetParam().reply});
  RemoteFile file = open_file("/f");
  auto result = file.read_exact_at(100, 50);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), GetParam().error) << records::debug_text(result.error());
  EXPECT_EQ(server().request_count(), 1u);
  EXPECT_TRUE(waits().empty());
}

// The read asks for 50 bytes from offset 100, which is the range 100-149. NoTotal answers exactly
// that range but hides the file size, and this alone makes the file unfit for random reads.
// WrongStart is a network error, yet it is not retried either.
const FirstAnswerCase kFirstAnswers[] = {
    {"WholeFile", Reply().ignore_range(), EngineError::range_not_supported()},
    {"NoTotal", Reply().header("Content-Range", "bytes 100-149/*"), EngineError::range_not_supported()},
    {"WrongStart", Reply().content_range_start(0),
     EngineError::network("the server sent bytes from 0 instead of 100")},
    {"NotFound", Reply::with_status(404), EngineError::http(404)},
    {"LoginWanted", Reply::with_status(401), EngineError::auth_required()},
};
INSTANTIATE_TEST_SUITE_P(Answers, FirstAnswerTest, ::testing::ValuesIn(kFirstAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads are cut at the end of the file instead of failing as if the file had changed.
TEST_F(RemoteReaderTest, ReadsPastTheEndAreShort) {
  server().serve("/f", Content::of(data_));
  RemoteFile file = open_file("/f");
  auto beyond = file.read_exact_at(20'000, 10);  // before the size is known: the server's 416
  ASSERT_TRUE(beyond.has_value()) << records::debug_text(beyond.error());
  EXPECT_TRUE(beyond->empty());
  auto tail = file.read_exact_at(9'990, 100);
  ASSERT_TRUE(tail.has_value()) << records::debug_text(tail.error());
  EXPECT_EQ(*tail, data_.substr(9'990));
  // The size is known by now, so the request itself is shortened: 100 bytes from 9990 would run
  // past the end, and only the last 10 are asked for.
  EXPECT_EQ(server().requests().back().range, (ByteRange{9'990, 9'999}));
  const auto sent = server().request_count();
  EXPECT_TRUE(file.read_exact_at(10'000, 5).value().empty());
  // With the size known, a read that starts at the end is answered without asking the server; so
  // is a read of length zero.
  EXPECT_EQ(server().request_count(), sent);
  EXPECT_TRUE(file.read_exact_at(5, 0).value().empty());
  EXPECT_EQ(server().request_count(), sent);
}

TEST_F(RemoteReaderTest, AFileReplacedOnTheServerIsAMismatch) {
  server().serve("/f", Content::of(data_).with_etag("v1"));
  RemoteFile file = open_file("/f");
  ASSERT_TRUE(file.read_exact_at(0, 10).has_value());
  // The bytes stay the same and the ETag alone changes, so the mismatch cannot come from the size
  // or the content.
  server().serve("/f", Content::of(data_).with_etag("v2"));
  auto changed = file.read_exact_at(10, 10);
  ASSERT_FALSE(changed.has_value());
  EXPECT_EQ(changed.error(), EngineError::validator_mismatch());
}

TEST_F(RemoteReaderTest, TwoReadsOfOneFileRunAtOnce) {
  const std::string big = file_bytes(400'000);
  server().serve("/f", Content::of(big));
  RemoteFile file = open_file("/f");
  // This small read completes before the parallel ones start, so they work on a file whose size
  // and validators have already been learned.
  ASSERT_TRUE(file.read_exact_at(0, 1).has_value());
  RangeRead a = file.fetch_range(0, 200'000);
  RangeRead b = file.fetch_range(200'000, 200'000);
  std::string got_a;
  std::string got_b;
  std::optional<EngineError> error_a;
  std::optional<EngineError> error_b;
  // Collects pieces until the read ends. next_chunk has three outcomes: an error, an empty
  // optional for the end of the range, or a piece of data.
  auto drain = [](RangeRead& read, std::string& out, std::optional<EngineError>& error) {
    while (true) {
      auto piece = read.next_chunk();
      if (!piece) {
        error = piece.error();
        return;
      }
      if (!*piece) return;
      out += **piece;
    }
  };
  {
    // The threads write to separate strings and error slots, so these need no lock. Both are
    // joined at the closing brace, which must come before the checks read the results.
    std::jthread ta([&] { drain(a, got_a, error_a); });
    std::jthread tb([&] { drain(b, got_b, error_b); });
  }
  EXPECT_FALSE(error_a.has_value());
  EXPECT_FALSE(error_b.has_value());
  EXPECT_EQ(got_a, big.substr(0, 200'000));
  EXPECT_EQ(got_b, big.substr(200'000));
}

// Both requests are refused in open itself, so no server is needed here.
TEST(RemoteFileOpen, OnlyHttpGetRequestsCanBeRead) {
  auto ftp = RemoteFile::open(test::loopback_defaults(), test::request_for("ftp://127.0.0.1/f"));
  ASSERT_FALSE(ftp.has_value());
  EXPECT_EQ(ftp.error(), EngineError::range_not_supported());
  auto post = test::request_for("http://127.0.0.1/f");
  post.method = records::HttpMethod::Post;
  auto refused = RemoteFile::open(test::loopback_defaults(), post);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), EngineError::range_not_supported());
}

}  // namespace
}  // namespace nuvex::engine::http
