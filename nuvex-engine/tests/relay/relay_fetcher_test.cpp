#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <thread>

#include "nuvex-engine/relay/fetcher/chunk_digest.hpp"
#include "support/fetcher_rig.hpp"

namespace nuvex::engine::relay::fetcher {
namespace {

using test::FetcherRig;
using test::pull_all;
constexpr std::uint64_t kMiB = 1048576;

std::string internal_text(const records::EngineError& error) {
  const auto* internal = error.get<records::engine_error::Internal>();
  return internal != nullptr ? internal->message : "another kind of failure";
}

TEST(RelayFetcher, OpeningRefusalsRegisterNothing) {
  struct Case {
    RelayRange range;
    std::uint64_t chunk_size;
    bool disabled;
    bool phone;
    const char* text;
  };
  const Case cases[] = {
      {{false, 0, 0}, kMiB, false, true, "Relay needs a known range"},
      {{true, 0, kMiB}, kMiB, true, true, "Relay disabled for this download"},
      {{true, 0, kMiB}, 0, false, true, "the PC finishes the rest sooner on its own"},
      {{true, 0, kMiB}, kMiB, false, false, "Relay phone unavailable"},
  };
  for (const Case& c : cases) {
    FetcherRig rig;
    if (c.disabled) rig.relay.lock_state()->disabled.insert("dl");
    if (!c.phone) rig.relay.lock_state()->active_phone.reset();
    auto opened = RelayFetcher::open(FetcherPlace{rig.relay, rig.usb, rig.staging}, c.range, rig.context, c.chunk_size);
    ASSERT_FALSE(opened.has_value()) << c.text;
    EXPECT_EQ(internal_text(opened.error()), c.text);
    EXPECT_TRUE(rig.relay.lock_state()->leases.empty()) << c.text;
    EXPECT_TRUE(rig.relay.lock_state()->downloads.at("dl").chunks.empty()) << c.text;
  }
}

TEST(RelayFetcher, AStopBeforeOpeningRegistersNothing) {
  FetcherRig rig;
  std::stop_source stop;
  stop.request_stop();
  auto opened = RelayFetcher::open(FetcherPlace{rig.relay, rig.usb, rig.staging}, RelayRange{true, 0, kMiB}, rig.context,
                                   kMiB, stop.get_token());
  ASSERT_FALSE(opened.has_value());
  EXPECT_TRUE(opened.error().is(records::EngineErrorKind::Paused));
  EXPECT_TRUE(rig.relay.lock_state()->leases.empty());
}

// A chunk the phone announces, and what the fetcher answers.
struct StagedCase {
  const char* name;
  std::uint64_t range_length;
  std::uint64_t file_length;
  std::optional<std::uint64_t> block_size;
  std::int64_t announced_extra;  // added to the announced length
  const char* failure;           // "" when the chunk passes
};

class RelayFetcherStaged : public ::testing::TestWithParam<StagedCase> {};

TEST_P(RelayFetcherStaged, VerifiesBeforeHandingOut) {
  const StagedCase& c = GetParam();
  FetcherRig rig;
  const std::string content = test::patterned_bytes(c.file_length);
  const std::string object = rig.put_chunk("c.chunk", content);
  auto fetcher = rig.open(1000, 1000 + c.range_length);
  ASSERT_TRUE(fetcher.has_value());
  // The announcement describes the range's bytes (the file's first range_length bytes).
  Staged staged = FetcherRig::staged(object, std::string_view(content).substr(0, c.range_length), c.block_size);
  staged.length = static_cast<std::uint64_t>(static_cast<std::int64_t>(staged.length) + c.announced_extra);
  rig.send(fetcher->assignment_id(), staged);
  const auto pulled = pull_all(*fetcher);
  if (std::string_view(c.failure).empty()) {
    EXPECT_FALSE(pulled.failure) << pulled.failure_text();
    EXPECT_EQ(pulled.bytes, content);
    EXPECT_EQ(rig.chunk(fetcher->assignment_id()).state, ChunkState::committed);
  } else {
    EXPECT_EQ(pulled.failure_text(), c.failure);
    EXPECT_EQ(rig.chunk(fetcher->assignment_id()).state, ChunkState::failed);
    EXPECT_EQ(rig.reasons(), (std::vector<std::string>{c.failure}));
    EXPECT_EQ(rig.context->counters->verify_failures.load(), 1u);
  }
  const std::uint64_t assignment = fetcher->assignment_id();
  fetcher = std::unexpected(records::EngineError::cancelled());  // the drop
  EXPECT_TRUE(rig.staged_files().empty());
  EXPECT_LE(rig.reasons().size(), 1u) << "the drop released a finished range";
  (void)assignment;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RelayFetcherStaged,
    ::testing::Values(
        StagedCase{"whole_file", 3 * kMiB + 17, 3 * kMiB + 17, std::nullopt, 0, ""},
        StagedCase{"blocks", 8 * kMiB, 8 * kMiB, 4 * kMiB, 0, ""},
        StagedCase{"short_last_block", 2 * kMiB + kMiB / 2, 2 * kMiB + kMiB / 2, kMiB, 0, ""},
        StagedCase{"block_of_64_MiB", 2 * kMiB, 2 * kMiB, 64 * kMiB, 0, ""},
        StagedCase{"block_of_64_MiB_and_a_byte", 2 * kMiB, 2 * kMiB, 64 * kMiB + 1, 0, "staged Relay chunk has the wrong size"},
        StagedCase{"whole_file_a_byte_long", kMiB, kMiB, std::nullopt, 1, "staged Relay chunk has the wrong size"},
        StagedCase{"blocks_a_byte_short", kMiB, kMiB, 65536, -1, "staged Relay chunk has the wrong size"},
        StagedCase{"whole_file_one_byte_too_many", kMiB, kMiB + 1, std::nullopt, 0, "staged Relay chunk is larger than assigned"},
        StagedCase{"blocks_one_byte_too_many", kMiB, kMiB + 1, 65536, 0, "staged Relay chunk is larger than assigned"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RelayFetcher, ABlockListWithADigestTooManyFailsAtTheEnd) {
  FetcherRig rig;
  const std::string content = test::patterned_bytes(2 * kMiB);
  auto fetcher = rig.open(0, content.size());
  ASSERT_TRUE(fetcher.has_value());
  Staged staged = FetcherRig::staged(rig.put_chunk("c.chunk", content), content, kMiB);
  staged.blocks->push_back(sha256_hex("more"));
  rig.send(fetcher->assignment_id(), staged);
  const auto pulled = pull_all(*fetcher);
  EXPECT_EQ(pulled.bytes, content);  // both blocks were verified and handed out
  EXPECT_EQ(pulled.failure_text(), "Relay chunk failed final integrity verification");
}

TEST(RelayFetcher, AnUpperCaseBlockDigestDoesNotMatch) {
  FetcherRig rig;
  const std::string content = test::patterned_bytes(kMiB);
  auto fetcher = rig.open(0, content.size());
  ASSERT_TRUE(fetcher.has_value());
  Staged staged = FetcherRig::staged(rig.put_chunk("c.chunk", content), content, 65536);
  for (char& c : staged.blocks->at(3)) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  rig.send(fetcher->assignment_id(), staged);
  const auto pulled = pull_all(*fetcher);
  EXPECT_EQ(pulled.bytes.size(), 3 * 65536u);  // only the blocks before it
  EXPECT_EQ(pulled.failure_text(), "a Relay block failed integrity verification");
}

TEST(RelayFetcher, AWholeChunkWithAnotherDigestIsNeverHandedOut) {
  FetcherRig rig;
  const std::string content = test::patterned_bytes(2 * kMiB);
  auto fetcher = rig.open(0, content.size());
  ASSERT_TRUE(fetcher.has_value());
  Staged staged = FetcherRig::staged(rig.put_chunk("c.chunk", content), content, std::nullopt);
  staged.sha256 = sha256_hex("another chunk");
  rig.send(fetcher->assignment_id(), staged);
  const auto pulled = pull_all(*fetcher);
  EXPECT_TRUE(pulled.bytes.empty());
  EXPECT_EQ(pulled.failure_text(), "Relay chunk failed integrity verification");
  EXPECT_TRUE(rig.staged_files().empty());
}

TEST(RelayFetcher, AVerifiedBlockGoesOutInMebibytesAndTheEndCommitsOnce) {
  FetcherRig rig;
  const std::string content = test::patterned_bytes(4 * kMiB);
  auto fetcher = rig.open(0, content.size());
  ASSERT_TRUE(fetcher.has_value());
  rig.send(fetcher->assignment_id(), FetcherRig::staged(rig.put_chunk("c.chunk", content), content, 4 * kMiB));
  const auto pulled = pull_all(*fetcher);
  EXPECT_EQ(pulled.blocks, (std::vector<std::size_t>{kMiB, kMiB, kMiB, kMiB}));
  ASSERT_TRUE(fetcher->next_block().value() == std::nullopt);  // the end again
  EXPECT_EQ(rig.context->counters->committed_chunks.load(), 1u);
  EXPECT_EQ(rig.chunk(fetcher->assignment_id()).state, ChunkState::committed);
}

TEST(RelayFetcher, TheStagedFileIsGoneAfterASuccess) {
  FetcherRig rig;
  const std::string content = test::patterned_bytes(3 * kMiB);
  auto fetcher = rig.open(0, content.size());
  ASSERT_TRUE(fetcher.has_value());
  rig.send(fetcher->assignment_id(), FetcherRig::staged(rig.put_chunk("c.chunk", content), content, std::nullopt));
  auto first = fetcher->next_block();
  ASSERT_TRUE(first.has_value() && *first);
  EXPECT_EQ(rig.staged_files(), (std::vector<std::string>{"dl_" + std::to_string(fetcher->assignment_id()) + ".chunk"}));
  EXPECT_EQ(rig.chunk(fetcher->assignment_id()).state, ChunkState::verified);
  const auto rest = pull_all(*fetcher);
  EXPECT_EQ(**first + rest.bytes, content);
  fetcher = std::unexpected(records::EngineError::cancelled());
  EXPECT_TRUE(rig.staged_files().empty());
}

TEST(RelayFetcher, TheStagingFolderMustBeTheUsersOwn) {
  FetcherRig rig;
  std::filesystem::create_directories(rig.staging);
  ::chmod(rig.staging.c_str(), 0755);
  const std::string content = test::patterned_bytes(kMiB);
  auto fetcher = rig.open(0, content.size());
  ASSERT_TRUE(fetcher.has_value());
  rig.send(fetcher->assignment_id(), FetcherRig::staged(rig.put_chunk("c.chunk", content), content, std::nullopt));
  const auto pulled = pull_all(*fetcher);
  EXPECT_TRUE(pulled.failure_text().starts_with("Relay temp file: refusing")) << pulled.failure_text();
}

TEST(RelayFetcher, AFilePlantedUnderTheStagedNameIsNeitherFollowedNorTruncated) {
  FetcherRig rig;
  std::filesystem::create_directories(rig.staging);
  ::chmod(rig.staging.c_str(), 0700);
  const std::string content = test::patterned_bytes(kMiB);
  auto fetcher = rig.open(0, content.size());
  ASSERT_TRUE(fetcher.has_value());
  const auto victim = rig.staging_parent.path() / "victim.txt";
  test::write_file(victim, "keep me");
  std::filesystem::create_symlink(victim, rig.staging / ("dl_" + std::to_string(fetcher->assignment_id()) + ".chunk"));
  rig.send(fetcher->assignment_id(), FetcherRig::staged(rig.put_chunk("c.chunk", content), content, std::nullopt));
  const auto pulled = pull_all(*fetcher);
  EXPECT_TRUE(pulled.failure_text().starts_with("Relay temp file: ")) << pulled.failure_text();
  EXPECT_EQ(testing::fixtures::read_text_file(victim).value(), "keep me");
}

TEST(RelayFetcher, DropsReleaseWhatIsUnfinishedOnce) {
  struct Case {
    const char* name;
    int blocks_taken;       // blocks asked for before the drop
    bool corrupt_second;    // the second block's digest differs (a give-back)
    std::vector<std::string> reasons;
    std::uint64_t rejected;
  };
  const Case cases[] = {
      {"after_delivered_bytes", 1, false, {"interrupted while writing"}, 1},
      {"with_nothing_delivered", 0, false, {"the engine released the range"}, 0},
      {"after_a_give_back", 2, true, {"a Relay block failed integrity verification"}, 0},
      {"after_the_commit", 3, false, {}, 0},
  };
  for (const Case& c : cases) {
    FetcherRig rig;
    const std::string content = test::patterned_bytes(2 * kMiB);
    {
      auto fetcher = rig.open(0, content.size());
      ASSERT_TRUE(fetcher.has_value());
      Staged staged = FetcherRig::staged(rig.put_chunk("c.chunk", content), content, kMiB);
      if (c.corrupt_second) staged.blocks->at(1) = sha256_hex("other");
      rig.send(fetcher->assignment_id(), staged);
      for (int i = 0; i < c.blocks_taken; ++i) (void)fetcher->next_block();
    }
    EXPECT_EQ(rig.reasons(), c.reasons) << c.name;
    EXPECT_EQ(rig.context->counters->rejected_chunks.load(), c.rejected) << c.name;
  }
}

TEST(RelayFetcher, AClosedQueueMeansThePhoneIsUnavailable) {
  FetcherRig rig;
  auto fetcher = rig.open(0, kMiB);
  ASSERT_TRUE(fetcher.has_value());
  rig.close_queue(fetcher->assignment_id());
  EXPECT_EQ(internal_text(fetcher->next_block().error()), "Relay phone unavailable");
}

TEST(RelayFetcher, AHandBackEndsTheRangeWithThePhonesReason) {
  FetcherRig rig;
  {
    auto fetcher = rig.open(0, kMiB);
    ASSERT_TRUE(fetcher.has_value());
    rig.send(fetcher->assignment_id(), HandedBack{"mobile data off"});
    EXPECT_EQ(internal_text(fetcher->next_block().error()), "Phone handed the range back (mobile data off)");
    EXPECT_EQ(internal_text(fetcher->next_block().error()), "Phone handed the range back (mobile data off)");
  }
  EXPECT_TRUE(rig.reasons().empty());  // the relay state recorded it; the drop adds nothing
}

TEST(RelayFetcher, AUsbFailureIsLeftToTheDrop) {
  for (const bool blocks : {true, false}) {
    FetcherRig rig;
    const std::string content = test::patterned_bytes(2 * kMiB);
    {
      auto fetcher = rig.open(0, content.size());
      ASSERT_TRUE(fetcher.has_value());
      rig.faults->break_reads_after("usb-1", 1000);
      rig.send(fetcher->assignment_id(), FetcherRig::staged(rig.put_chunk("c.chunk", content), content,
                                                            blocks ? std::optional(kMiB) : std::nullopt));
      const auto pulled = pull_all(*fetcher);
      EXPECT_TRUE(pulled.failure_text().starts_with("USB transfer failed: USB read failed: ")) << pulled.failure_text();
      EXPECT_TRUE(pulled.bytes.empty());
      EXPECT_EQ(rig.context->counters->verify_failures.load(), 0u);
    }
    EXPECT_EQ(rig.reasons(), (std::vector<std::string>{"the engine released the range"}));
    EXPECT_TRUE(rig.staged_files().empty());
  }
}

TEST(RelayFetcher, AStopEndsTheWaitAndTheDropReleases) {
  FetcherRig rig;
  {
    auto fetcher = rig.open(0, kMiB);
    ASSERT_TRUE(fetcher.has_value());
    std::stop_source stop;
    stop.request_stop();
    auto block = fetcher->next_block(stop.get_token());
    ASSERT_FALSE(block.has_value());
    EXPECT_TRUE(block.error().is(records::EngineErrorKind::Paused));
  }
  EXPECT_EQ(rig.reasons(), (std::vector<std::string>{"the engine released the range"}));
}

// A bounded call that runs out answers a time-out and keeps the range: the phone's word that
// comes later is still taken, and the chunk arrives whole.
TEST(RelayFetcher, ABoundThatRunsOutIsATimeOutAndTheRangeStaysAssigned) {
  using namespace std::chrono_literals;
  FetcherRig rig;
  const std::string content = test::patterned_bytes(kMiB / 2);
  auto fetcher = rig.open(0, content.size());
  ASSERT_TRUE(fetcher.has_value());
  std::optional<std::expected<std::optional<std::string>, records::EngineError>> block;
  std::jthread ask([&] { block = fetcher->next_block({}, 1min); });
  ASSERT_TRUE(rig.manual.wait_blocked(1));
  rig.manual.advance(1min);
  ask.join();
  ASSERT_TRUE(block.has_value());
  ASSERT_FALSE(block->has_value());
  EXPECT_TRUE(block->error().is(records::EngineErrorKind::Timeout));
  EXPECT_TRUE(rig.reasons().empty()) << "nothing was released";

  rig.send(fetcher->assignment_id(), FetcherRig::staged(rig.put_chunk("c.chunk", content), content, std::nullopt));
  const auto pulled = pull_all(*fetcher);
  EXPECT_FALSE(pulled.failure) << pulled.failure_text();
  EXPECT_EQ(pulled.bytes, content);
  EXPECT_EQ(rig.chunk(fetcher->assignment_id()).state, ChunkState::committed);
}

TEST(RelayFetcher, TheUsbVerifyAndWriteCountersGrow) {
  for (const bool blocks : {true, false}) {
    FetcherRig rig(&concurrency::steady_clock());
    const std::string content = test::patterned_bytes(3 * kMiB);
    auto fetcher = rig.open(0, content.size());
    ASSERT_TRUE(fetcher.has_value());
    rig.send(fetcher->assignment_id(),
             FetcherRig::staged(rig.put_chunk("c.chunk", content), content, blocks ? std::optional(kMiB) : std::nullopt));
    std::string check;
    for (;;) {
      auto block = fetcher->next_block();
      ASSERT_TRUE(block.has_value());
      if (!*block) break;
      check = sha256_hex(**block);  // the writer's share of the time
    }
    const RelayCounters& c = *rig.context->counters;
    EXPECT_EQ(c.usb_bytes.load(), content.size());
    EXPECT_GT(c.usb_nanos.load(), 0u);
    EXPECT_GT(c.verify_nanos.load(), 0u);
    EXPECT_GT(c.write_nanos.load(), 0u);
    EXPECT_EQ(rig.relay.lock_state()->usb_bytes, content.size());
    EXPECT_EQ(rig.relay.lock_state()->handback_count, 1u);
  }
}

}  // namespace
}  // namespace nuvex::engine::relay::fetcher
