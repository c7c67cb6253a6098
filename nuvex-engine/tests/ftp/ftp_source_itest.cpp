#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "nuvex-engine/ftp/ftp_context.hpp"
#include "nuvex-engine/ftp/ftp_source.hpp"
#include "support/open_support.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/scripted_ftp.hpp"

namespace nuvex::engine::ftp {
namespace {

using records::RetryClass;
using testing::launchers::FtpConnectionLog;
using testing::launchers::ScriptedFtp;

constexpr std::uint64_t kSize = 1'500'000;
constexpr auto kBound = std::chrono::seconds(60);

std::shared_ptr<segmented::SlabPool> slabs() { return segmented::SlabPool::create(kFtpReadSize, 16); }

std::chrono::steady_clock::time_point deadline() { return std::chrono::steady_clock::now() + kBound; }

struct Served {
  std::unique_ptr<ScriptedFtp> server;
  testing::fixtures::ContentFile file;
};

std::shared_ptr<const FtpTarget> target(const ScriptedFtp& server) { return test::target_of(server.url("/file.bin")); }

// Reads an opened range until it ends or fails; the bytes read and how it ended.
struct ReadRange {
  std::string bytes;
  segmented::NextBlock end;
};

ReadRange read_to_end(segmented::RangeStream& stream) {
  ReadRange read{"", segmented::RangeEnd{}};
  while (true) {
    auto next = stream.next_block(deadline(), {});
    if (auto* block = std::get_if<segmented::Block>(&next)) {
      EXPECT_LE(block->size(), kFtpReadSize);
      read.bytes.append(reinterpret_cast<const char*>(block->data()), block->size());
      continue;
    }
    read.end = std::move(next);
    return read;
  }
}

std::unique_ptr<segmented::RangeStream> opened(segmented::OpenResult result) {
  auto* range = std::get_if<segmented::OpenedRange>(&result);
  if (range == nullptr) {
    const auto* failure = std::get_if<segmented::FetchFailure>(&result);
    ADD_FAILURE() << "the range did not open: " << (failure ? records::debug_text(failure->error) : "stopped");
    return nullptr;
  }
  return std::move(range->stream);
}

std::size_t count_verb(const std::vector<FtpConnectionLog>& log, std::string_view verb) {
  std::size_t n = 0;
  for (const auto& c : log) {
    const auto verbs = c.verbs();
    n += static_cast<std::size_t>(std::count(verbs.begin(), verbs.end(), verb));
  }
  return n;
}

// The commands after the login of each talking connection, from the first REST or RETR on.
std::vector<std::vector<std::string>> transfer_commands(const ScriptedFtp& server) {
  std::vector<std::vector<std::string>> out;
  for (const auto& c : server.talking_connections()) {
    std::vector<std::string> lines;
    for (const auto& line : c.commands) {
      if (line.starts_with("REST") || line.starts_with("RETR")) lines.push_back(line);
    }
    out.push_back(std::move(lines));
  }
  return out;
}

class FtpSourceTest : public ::testing::Test {
 protected:
  void start(const std::string& scenario = "normal") {
    auto started = ScriptedFtp::start({.scenario = scenario});
    if (!started && started.error().kind == testing::launchers::LaunchError::Kind::missing_binary) {
      GTEST_SKIP() << started.error().message;
    }
    ASSERT_TRUE(started.has_value()) << started.error().message;
    server_ = std::move(*started);
    auto file = testing::fixtures::write_content_file(server_->files() / "file.bin", kSize, 5);
    ASSERT_TRUE(file.has_value()) << file.error();
    file_ = *file;
  }
  // The context of a download whose probe ran on the scripted server; none when it cannot start.
  std::unique_ptr<FtpContext> probed_context() {
    start();
    if (!server_) return nullptr;
    const auto address = url::Url::parse(server_->url("/file.bin"));
    EXPECT_TRUE(address.has_value());
    if (!address) return nullptr;
    auto probed = probe_ftp(target(*server_), *address, {});
    EXPECT_TRUE(std::holds_alternative<FtpProbe>(probed));
    auto* probe = std::get_if<FtpProbe>(&probed);
    if (probe == nullptr) return nullptr;
    return std::make_unique<FtpContext>(target(*server_), std::move(probe->connection), slabs(), probe->size);
  }
  std::unique_ptr<ScriptedFtp> server_;
  testing::fixtures::ContentFile file_;
};

TEST_F(FtpSourceTest, ARangeAtZeroSendsNoRestAndOneAtAMillionSendsRestOnTheSameConnectionAfterAConfirmedEnd) {
  start();
  if (!server_) return;
  FtpSource source(target(*server_), std::nullopt, slabs(), kSize);
  auto first = opened(source.fetch_range(0, {}));
  ASSERT_TRUE(first);
  const auto whole = read_to_end(*first);
  EXPECT_TRUE(std::holds_alternative<segmented::RangeEnd>(whole.end));
  EXPECT_EQ(whole.bytes, file_.all_bytes());
  first.reset();
  EXPECT_TRUE(source.reusable());

  auto second = opened(source.fetch_range(1'000'000, {}));
  ASSERT_TRUE(second);
  const auto tail = read_to_end(*second);
  EXPECT_EQ(tail.bytes, file_.bytes(1'000'000, kSize - 1'000'000));
  second.reset();

  const auto log = server_->talking_connections();
  ASSERT_EQ(log.size(), 1U) << "the confirmed end lets the connection carry the next range";
  EXPECT_EQ(transfer_commands(*server_),
            (std::vector<std::vector<std::string>>{{"RETR /file.bin", "REST 1000000", "RETR /file.bin"}}));
  EXPECT_EQ(count_verb(log, "SIZE"), 0U) << "a range asks for no size";
}

TEST_F(FtpSourceTest, ARangeDroppedBeforeItsEndLeavesTheNextRangeToANewLogin) {
  start();
  if (!server_) return;
  FtpSource source(target(*server_), std::nullopt, slabs(), kSize);
  auto first = opened(source.fetch_range(0, {}));
  ASSERT_TRUE(first);
  ASSERT_TRUE(std::holds_alternative<segmented::Block>(first->next_block(deadline(), {})));
  first.reset();  // the worker's range was complete
  EXPECT_FALSE(source.reusable());

  auto second = opened(source.fetch_range(700'000, {}));
  ASSERT_TRUE(second);
  EXPECT_EQ(read_to_end(*second).bytes, file_.bytes(700'000, kSize - 700'000));
  second.reset();
  const auto log = server_->talking_connections();
  EXPECT_EQ(count_verb(log, "USER"), 2U);
  EXPECT_EQ(transfer_commands(*server_),
            (std::vector<std::vector<std::string>>{{"RETR /file.bin"}, {"REST 700000", "RETR /file.bin"}}));
}

TEST_F(FtpSourceTest, ARangeReadToTheFilesSizeTakesInTheConfirmationWhenDropped) {
  start();
  if (!server_) return;
  FtpSource source(target(*server_), std::nullopt, slabs(), kSize);
  auto range = opened(source.fetch_range(kSize - 1000, {}));
  ASSERT_TRUE(range);
  auto block = range->next_block(deadline(), {});
  ASSERT_TRUE(std::holds_alternative<segmented::Block>(block));
  EXPECT_EQ(std::get<segmented::Block>(block).size(), 1000U);
  range.reset();  // the worker stops at its range's end, which is the file's
  EXPECT_TRUE(source.reusable());
}

TEST_F(FtpSourceTest, TheFirstSourceTakesTheProbesSessionAndTheSecondLogsIn) {
  auto context = probed_context();
  if (!context) return;
  auto first = context->source();
  auto second = context->source();
  ASSERT_TRUE(first && second);
  auto a = opened((*first)->fetch_range(0, {}));
  auto b = opened((*second)->fetch_range(750'000, {}));
  ASSERT_TRUE(a && b);
  a.reset();
  b.reset();
  const auto log = server_->talking_connections();
  ASSERT_EQ(log.size(), 2U);
  EXPECT_EQ(count_verb(log, "USER"), 2U) << "the probe's login and the second source's";
  EXPECT_TRUE(log[0].has("SIZE") && log[0].has("RETR")) << "the first range ran on the probe's connection";
  EXPECT_FALSE(log[1].has("SIZE"));
}

TEST_F(FtpSourceTest, ASourceDroppedBeforeItsFirstRangeLeavesTheProbesSessionToTheNext) {
  auto context = probed_context();
  if (!context) return;
  {
    auto idle = context->source();  // its worker found nothing to do
    ASSERT_TRUE(idle);
  }
  auto next = context->source();
  ASSERT_TRUE(next);
  auto range = opened((*next)->fetch_range(0, {}));
  ASSERT_TRUE(range);
  range.reset();
  const auto log = server_->talking_connections();
  ASSERT_EQ(log.size(), 1U);
  EXPECT_TRUE(log[0].has("SIZE") && log[0].has("RETR")) << "the range ran on the probe's connection";
  EXPECT_EQ(count_verb(log, "USER"), 1U);
}

struct FaultRow {
  const char* scenario;
  const char* message;
};

class FtpSourceFaults : public FtpSourceTest, public ::testing::WithParamInterface<FaultRow> {};

// A transfer the server did not confirm, or whose data connection broke, is a transient failure,
// never the end of the data.
TEST_P(FtpSourceFaults, EndsTheRangeAsATransientFailure) {
  start(GetParam().scenario);
  if (!server_) return;
  FtpSource source(target(*server_), std::nullopt, slabs(), std::nullopt);
  auto range = opened(source.fetch_range(0, {}));
  ASSERT_TRUE(range);
  const auto read = read_to_end(*range);
  const auto* failure = std::get_if<segmented::FetchFailure>(&read.end);
  ASSERT_NE(failure, nullptr) << "the range ended without a failure after " << read.bytes.size() << " bytes";
  EXPECT_EQ(failure->error, records::EngineError::network(GetParam().message));
  EXPECT_EQ(failure->retry_class, RetryClass::MayMend);
  EXPECT_LT(read.bytes.size(), kSize);
  EXPECT_EQ(read.bytes, file_.bytes(0, read.bytes.size()));
  EXPECT_FALSE(source.reusable());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FtpSourceFaults,
    ::testing::Values(FaultRow{"size-550-cut-426", "FTP data: transfer not confirmed: 426 Connection closed; transfer aborted."},
                      FaultRow{"reset-data", "FTP data: Connection reset by peer"}),
    [](const auto& info) { return std::string(info.param.scenario == std::string("reset-data") ? "Reset" : "Cut426"); });

TEST_F(FtpSourceTest, AStopWhileRetrsReplyIsHeldEndsTheFetchAtOnce) {
  start("hold-retr");
  if (!server_) return;
  FtpSource source(target(*server_), std::nullopt, slabs(), kSize);
  std::stop_source stop;
  auto fetch = std::async(std::launch::async, [&] { return source.fetch_range(0, stop.get_token()); });
  ASSERT_TRUE(server_->wait_for([](const auto& log) {
    return std::any_of(log.begin(), log.end(), [](const FtpConnectionLog& c) { return c.has("RETR"); });
  }));
  stop.request_stop();
  // Nothing but the stop ends the wait for RETR's reply: the bound only keeps a fault from hanging.
  ASSERT_EQ(fetch.wait_for(std::chrono::minutes(1)), std::future_status::ready);
  EXPECT_TRUE(std::holds_alternative<segmented::Stopped>(fetch.get()));
}

}  // namespace
}  // namespace nuvex::engine::ftp
