/*
 * Pins the engine's default settings, the bounds that normalisation puts on them, and the
 * connection counts and request sizes worked out from them. The tables change single fields of a
 * default EngineConfig and compare the complete result, so a changed default can fail rows that do
 * not mention it. The tests need no engine and no network.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-engine/core/limits/config.hpp"
#include "nuvex-engine/core/limits/request_size.hpp"

namespace nuvex::engine::core {
namespace {
struct NormCase {
  const char* name;
  // Edits a default config before it is normalised; `expected` edits a second default config that
  // is compared as it stands.
  std::function<void(EngineConfig&)> given;
  std::function<void(EngineConfig&)> expected;  // applied to the normalised defaults
};

void PrintTo(const NormCase& c, std::ostream* os) { *os << c.name; }

class Normalisation : public ::testing::TestWithParam<NormCase> {};

TEST_P(Normalisation, AppliesTheBounds) {
  EngineConfig given;
  GetParam().given(given);
  // Never normalised itself. That is sound only while normalising leaves the defaults alone, which
  // the "defaults_unchanged" row checks.
  EngineConfig expected;
  GetParam().expected(expected);
  // Compares whole configs, so a row also fails when normalising changes a field the row does not
  // name.
  EXPECT_EQ(given.normalized(), expected);
}

// Some bounds pull other fields along, and those rows list every field that moves. A maximum of 1
// connection also brings the default and start counts down to 1. An initial request raised from
// 1000 bytes to 64 KiB lifts a smaller maximum with it, and a maximum of 1 MiB rises to the
// default initial size of 4 MiB.
const NormCase kNormCases[] = {
    {"defaults_unchanged", [](EngineConfig&) {}, [](EngineConfig&) {}},
    {"max_connections_0_is_1", [](EngineConfig& c) { c.max_connections = 0; },
     [](EngineConfig& c) { c.max_connections = 1, c.default_connections = 1, c.start_connections = 1; }},
    {"max_connections_200_is_64", [](EngineConfig& c) { c.max_connections = 200; },
     [](EngineConfig& c) { c.max_connections = 64; }},
    {"default_connections_0_is_1", [](EngineConfig& c) { c.default_connections = 0, c.start_connections = 0; },
     [](EngineConfig& c) { c.default_connections = 1, c.start_connections = 1; }},
    {"default_above_max_is_max",
     [](EngineConfig& c) { c.max_connections = 6, c.default_connections = 20, c.start_connections = 9; },
     [](EngineConfig& c) { c.max_connections = 6, c.default_connections = 6, c.start_connections = 6; }},
    {"min_split_size_at_least_16k", [](EngineConfig& c) { c.min_split_size = 100; },
     [](EngineConfig& c) { c.min_split_size = 16 * KiB; }},
    {"initial_request_1000_pulls_max_along",
     [](EngineConfig& c) { c.initial_request_size = 1000, c.max_request_size = 1000; },
     [](EngineConfig& c) { c.initial_request_size = 64 * KiB, c.max_request_size = 64 * KiB; }},
    {"max_request_below_initial_is_initial", [](EngineConfig& c) { c.max_request_size = MiB; },
     [](EngineConfig& c) { c.max_request_size = 4 * MiB; }},
    {"write_block_0_is_16k", [](EngineConfig& c) { c.write_block_size = 0; },
     [](EngineConfig& c) { c.write_block_size = 16 * KiB; }},
    {"write_block_100m_is_64m", [](EngineConfig& c) { c.write_block_size = 100 * MiB; },
     [](EngineConfig& c) { c.write_block_size = 64 * MiB; }},
    {"budget_1m_is_4m", [](EngineConfig& c) { c.write_buffer_budget = MiB; },
     [](EngineConfig& c) { c.write_buffer_budget = 4 * MiB; }},
    {"budget_2g_is_1g", [](EngineConfig& c) { c.write_buffer_budget = 2 * GiB; },
     [](EngineConfig& c) { c.write_buffer_budget = GiB; }},
    {"empty_suffix_is_default", [](EngineConfig& c) { c.part_suffix.clear(); }, [](EngineConfig&) {}},
    {"other_suffix_kept", [](EngineConfig& c) { c.part_suffix = ".part"; },
     [](EngineConfig& c) { c.part_suffix = ".part"; }},
};

INSTANTIATE_TEST_SUITE_P(Table, Normalisation, ::testing::ValuesIn(kNormCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The other tests lean on several of these values, such as the 64 MiB write budget and the
// ".vandupart" suffix.
TEST(EngineConfig, DefaultsAreTheDocumentedOnes) {
  EngineConfig c;
  EXPECT_EQ(c.user_agent, "VANDU/1.0.9");
  EXPECT_EQ(c.part_suffix, ".vandupart");
  EXPECT_TRUE(std::holds_alternative<records::ProxyConfig::System>(c.proxy.value));
  EXPECT_EQ(c.connect_timeout, std::chrono::seconds(15));
  EXPECT_EQ(c.read_timeout, std::chrono::seconds(30));
  EXPECT_EQ(c.server_limit_memory, std::chrono::hours(24));
  EXPECT_EQ(c.write_buffer_budget, 64 * MiB);
  EXPECT_FALSE(c.per_host_limit);
  EXPECT_EQ(c.max_retries, 10u);
  EXPECT_EQ(c.start_connections, 4);
}

// With the default config, 0 requested gives 8, 50 is cut to 32 and 3 is kept.
TEST(ConnectionsFor, ZeroTakesTheDefaultAndTheMaximumCaps) {
  EngineConfig c;
  EXPECT_EQ(connections_for(c, 0), 8);
  EXPECT_EQ(connections_for(c, 50), 32);
  EXPECT_EQ(connections_for(c, 3), 3);
}

struct SizeCase {
  const char* name;
  // The caller's limit on a single request; nullopt leaves the configured sizes as they are.
  std::optional<std::uint64_t> maximum;
  RequestSizes expected;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class RequestSizesOf : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RequestSizesOf, Defaults) { EXPECT_EQ(request_sizes(EngineConfig{}, GetParam().maximum), GetParam().expected); }

// Each pair is the initial size, then the maximum. A limit of 1 KiB is first raised to the 64 KiB
// floor and then holds both sizes there. 8 MiB lowers only the maximum, and 1 GiB cannot lift it
// above the configured 16 MiB.
INSTANTIATE_TEST_SUITE_P(Table, RequestSizesOf,
                         ::testing::Values(SizeCase{"none", std::nullopt, {4 * MiB, 16 * MiB}},
                                           SizeCase{"one_kib", KiB, {64 * KiB, 64 * KiB}},
                                           SizeCase{"eight_mib", 8 * MiB, {4 * MiB, 8 * MiB}},
                                           SizeCase{"one_gib", GiB, {4 * MiB, 16 * MiB}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The arguments are the current size, the bytes moved, the time they took, and the lower and upper
// bounds. The result is what the measured rate would move in two seconds, held within the bounds.
TEST(AdaptedRequestSize, TwoSecondsWorthClampedAndSaturating) {
  using std::chrono::milliseconds;
  using std::chrono::nanoseconds;
  // The largest size the type can hold, used as byte count and as upper bound to force an
  // overflow.
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  // 1 MiB in 0.5 s: 4 MiB.
  EXPECT_EQ(adapted_request_size(0, MiB, milliseconds(500), 64 * KiB, 16 * MiB), 4 * MiB);
  // Truncated toward zero: 1000 bytes in 3 s give 666.67 for two seconds; then the lower bound.
  EXPECT_EQ(adapted_request_size(0, 1000, std::chrono::seconds(3), 1, 16 * MiB), 666u);
  // Same rate as above: 666 bytes lie under the floor and are raised to 64 KiB.
  EXPECT_EQ(adapted_request_size(0, 1000, std::chrono::seconds(3), 64 * KiB, 16 * MiB), 64 * KiB);
  // 100 MiB in 0.1 s would be 2000 MiB for two seconds, so the upper bound applies.
  EXPECT_EQ(adapted_request_size(0, 100 * MiB, milliseconds(100), 64 * KiB, 16 * MiB), 16 * MiB);
  // Nothing moved or no time: unchanged.
  EXPECT_EQ(adapted_request_size(123, 0, milliseconds(100), 64 * KiB, 16 * MiB), 123u);
  // With no time elapsed there is no rate to compute, so the current size of 123 is returned even
  // though it lies below the lower bound.
  EXPECT_EQ(adapted_request_size(123, MiB, nanoseconds(0), 64 * KiB, 16 * MiB), 123u);
  // A rate that does not fit saturates; a lower bound above the upper one yields the upper one.
  EXPECT_EQ(adapted_request_size(0, kMax, nanoseconds(1), 0, kMax), kMax);
  // One byte in 10 s truncates to 0. The 32 MiB lower bound would raise it, but the upper bound is
  // applied last and wins.
  EXPECT_EQ(adapted_request_size(0, 1, std::chrono::seconds(10), 32 * MiB, 16 * MiB), 16 * MiB);
}

}  // namespace
}  // namespace nuvex::engine::core
