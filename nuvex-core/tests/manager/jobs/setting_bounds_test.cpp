// The numeric settings against their one table (settings/bounds.hpp): the field lists carry the
// table's sheet bounds, the rows say what the product's rules say, and the engine configuration
// brings every stored value into its row's engine range (and reads no setting whose row has none).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/manager/jobs/engine_config_from_settings.hpp"
#include "nuvex-core/settings/bounds.hpp"
#include "nuvex-core/settings/numeric_fields.hpp"
#include "support/settings_fixture.hpp"

namespace nuvex::core::manager::jobs {
namespace {

using engine::core::EngineConfig;
using json::FieldBounds;
using settings::bounds::EngineClamp;
using settings::bounds::SettingBound;
using settings::bounds::kSettingBounds;

std::string bound_path(std::string_view section, std::string_view key) {
  return std::string(section) + "." + std::string(key);
}

TEST(SettingBounds, TheFieldListsCarryTheTableAndEveryTypedNumberHasARow) {
  std::vector<std::string> carried, table, unbounded;
  for (const settings::NumericField& f : settings::numeric_fields()) {
    if (!f.bounds) {
      unbounded.push_back(bound_path(f.section, f.key));
      continue;
    }
    carried.push_back(bound_path(f.section, f.key));
    const SettingBound* row = nullptr;
    for (const SettingBound& r : kSettingBounds) {
      if (r.section == f.section && r.key == f.key) row = &r;
    }
    ASSERT_NE(row, nullptr) << bound_path(f.section, f.key);
    EXPECT_EQ(*f.bounds, row->sheet) << bound_path(f.section, f.key);
  }
  for (const SettingBound& r : kSettingBounds) table.push_back(bound_path(r.section, r.key));
  EXPECT_EQ(carried, table);  // the same rows, in the document's order
  // The one whole number the sheet offers as a list of choices, not as a typed number.
  EXPECT_EQ(unbounded, std::vector<std::string>{"video.preferredHeight"});
}

// The product's rules for the bounds, written out: what the sheet sends and what the engine
// configuration makes of a stored value.
struct RuleCase {
  const SettingBound* row;
  FieldBounds sheet;
  std::optional<EngineClamp> engine;
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << bound_path(c.row->section, c.row->key); }

class SettingBoundRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(SettingBoundRules, TheRowIsTheRule) {
  EXPECT_EQ(GetParam().row->sheet, GetParam().sheet);
  EXPECT_EQ(GetParam().row->engine, GetParam().engine);
}

constexpr std::uint64_t kBoundsNoTop = FieldBounds::kNoMost;
namespace bound_rows = settings::bounds;

const RuleCase kBoundRules[] = {
    RuleCase{&bound_rows::kDefaultConnections, {1, 64, "count", "maxConnections"}, EngineClamp{1, 32}},
    RuleCase{&bound_rows::kMaxConnections, {1, 64, "count"}, EngineClamp{1, 32}},
    RuleCase{&bound_rows::kMaxRetries, {0, 999, "count"}, EngineClamp{1, kBoundsNoTop}},
    RuleCase{&bound_rows::kMaxSimultaneous, {0, 50, "count"}, std::nullopt},
    RuleCase{&bound_rows::kSpeedLimit, {0, kBoundsNoTop, "bytesPerSecond"}, std::nullopt},
    RuleCase{&bound_rows::kConnectTimeoutSecs, {1, 300, "seconds"}, EngineClamp{3, kBoundsNoTop}},
    RuleCase{&bound_rows::kReadTimeoutSecs, {1, 600, "seconds"}, EngineClamp{5, kBoundsNoTop}},
    RuleCase{&bound_rows::kMaxConnectionsPerHost, {0, 64, "count"}, EngineClamp{1, 65'535, true}},
    RuleCase{&bound_rows::kCaptureMinSizeKb, {0, 10'000'000, "kibibytes"}, std::nullopt},
    RuleCase{&bound_rows::kVideoMinDurationSecs, {0, 36'000, "seconds"}, std::nullopt},
    RuleCase{&bound_rows::kGrabberDefaultDepth, {0, 10, "count"}, std::nullopt},
    RuleCase{&bound_rows::kGrabberMaxPages, {1, 100'000, "count"}, std::nullopt},
    RuleCase{&bound_rows::kGrabberConcurrentRequests, {1, 32, "count"}, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Rows, SettingBoundRules, ::testing::ValuesIn(kBoundRules),
                         [](const auto& info) { return std::string(info.param.row->key); });

TEST(SettingBounds, EveryRowHasItsRule) {
  std::set<std::string> ruled, rows;
  for (const RuleCase& c : kBoundRules) ruled.insert(bound_path(c.row->section, c.row->key));
  for (const SettingBound& r : kSettingBounds) rows.insert(bound_path(r.section, r.key));
  EXPECT_EQ(ruled, rows);
}

// The engine configuration's value of a setting; none for "off".
using EngineReading = std::function<std::optional<std::uint64_t>(const EngineConfig&)>;

std::uint64_t timeout_whole_secs(std::chrono::nanoseconds d) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}

const std::map<std::string, EngineReading>& engine_readings() {
  static const std::map<std::string, EngineReading> readings = {
      {"downloads.defaultConnections", [](const EngineConfig& c) { return c.default_connections; }},
      {"downloads.maxConnections", [](const EngineConfig& c) { return c.max_connections; }},
      {"downloads.maxRetries", [](const EngineConfig& c) { return c.max_retries; }},
      {"connection.connectTimeoutSecs", [](const EngineConfig& c) { return timeout_whole_secs(c.connect_timeout); }},
      {"connection.readTimeoutSecs", [](const EngineConfig& c) { return timeout_whole_secs(c.read_timeout); }},
      {"connection.maxConnectionsPerHost",
       [](const EngineConfig& c) -> std::optional<std::uint64_t> {
         if (!c.per_host_limit) return std::nullopt;
         return *c.per_host_limit;
       }},
  };
  return readings;
}

// The default document with one setting stored as `value` through a patch, as the sheet sends
// it; none when the field's width does not take the value.
std::optional<settings::Settings> stored_with(const SettingBound& row, std::uint64_t value) {
  settings::Settings s = test::default_settings();
  auto patch = json::parse("{\"" + std::string(row.section) + "\":{\"" + std::string(row.key) +
                           "\":" + std::to_string(value) + "}}");
  if (!patch) return std::nullopt;
  if (!s.apply_patch(*patch, nullptr)) return std::nullopt;
  return s;
}

// Values around every edge of the row, and the widest ones.
std::set<std::uint64_t> probe_values(const SettingBound& row) {
  std::set<std::uint64_t> values = {0,      1,      2, row.sheet.min, row.sheet.max, 255,
                                    65'535, 65'536, std::numeric_limits<std::uint32_t>::max(),
                                    std::numeric_limits<std::uint64_t>::max()};
  if (row.sheet.max != kBoundsNoTop) values.insert(row.sheet.max + 1);
  if (row.engine) {
    for (std::uint64_t v : {row.engine->least, row.engine->most}) {
      values.insert(v);
      if (v > 0) values.insert(v - 1);
      if (v != kBoundsNoTop) values.insert(v + 1);
    }
  }
  return values;
}

}  // namespace
}  // namespace nuvex::core::manager::jobs

namespace nuvex::core::settings::bounds {
void PrintTo(const SettingBound& row, std::ostream* os) { *os << row.section << "." << row.key; }
}  // namespace nuvex::core::settings::bounds

namespace nuvex::core::manager::jobs {
namespace {

class SettingBoundsInTheEngine : public ::testing::TestWithParam<SettingBound> {};

TEST_P(SettingBoundsInTheEngine, TheConfigurationHoldsTheStoredValueToTheRow) {
  const SettingBound& row = GetParam();
  const std::string path = bound_path(row.section, row.key);
  const auto reading = engine_readings().find(path);
  ASSERT_EQ(reading != engine_readings().end(), row.engine.has_value())
      << path << ": the engine configuration reads exactly the settings whose row has an engine range";
  // Whatever the sheet sends, the field's width takes.
  EXPECT_TRUE(stored_with(row, row.sheet.min).has_value()) << path;
  EXPECT_TRUE(row.sheet.max == kBoundsNoTop || stored_with(row, row.sheet.max).has_value()) << path;
  const EngineConfig unchanged = engine_config_from_settings(test::default_settings());
  int stored = 0;
  for (std::uint64_t value : probe_values(row)) {
    const auto s = stored_with(row, value);
    if (!s) continue;  // wider than the field
    ++stored;
    SCOPED_TRACE(path + " = " + std::to_string(value));
    const EngineConfig config = engine_config_from_settings(*s);
    if (!row.engine) {
      EXPECT_EQ(config, unchanged);
      continue;
    }
    std::optional<std::uint64_t> want = row.engine->apply(value);
    if (want && (row.key == bound_rows::kConnectTimeoutSecs.key || row.key == bound_rows::kReadTimeoutSecs.key)) {
      // A time-out too long for the engine's nanoseconds is held at the longest that fits.
      want = std::min(*want, timeout_whole_secs(std::chrono::nanoseconds::max()));
    }
    EXPECT_EQ(reading->second(config), want);
  }
  EXPECT_GE(stored, 4) << path;
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingBoundsInTheEngine, ::testing::ValuesIn(kSettingBounds),
                         [](const auto& info) { return std::string(info.param.key); });

TEST(SettingBounds, EveryEngineReadingHasARow) {
  for (const auto& [path, reading] : engine_readings()) {
    bool found = false;
    for (const SettingBound& r : kSettingBounds) found = found || (bound_path(r.section, r.key) == path && r.engine);
    EXPECT_TRUE(found) << path;
  }
}

}  // namespace
}  // namespace nuvex::core::manager::jobs
