/*
 * Supplies the settings of a crash campaign and the checks on what it leaves behind. The seed and
 * the counts come from the environment; afterwards the database and the download folder are
 * examined separately, the latter by file name and digest.
 */
#include "support/crash_campaign.hpp"

#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include <vector>

#include "support/raw_sql.hpp"
#include "testing/fixtures/sha256.hpp"

namespace nuvex::core::manager::core::testing {

std::uint64_t crash_seed() {
  // A variable set to empty text counts as unset.
  if (const char* given = std::getenv("VANDU_CRASH_SEED"); given != nullptr && *given != '\0') {
    return std::strtoull(given, nullptr, 10);
  }
  return std::random_device{}();
}

std::optional<int> count_from_environment(const char* name, int fallback) {
  const char* given = std::getenv(name);
  if (given == nullptr || *given == '\0') return fallback;
  char* end = nullptr;
  const long count = std::strtol(given, &end, 10);
  // The whole text must be a number: "12x" stops at the x and gives none, as does 1001, while 1000
  // passes.
  if (*end != '\0' || count < 0 || count > 1000) return std::nullopt;
  return static_cast<int>(count);
}

long long completed_count(const std::filesystem::path& db) {
  RawSql sql(db);
  return sql.number("SELECT count(*) FROM downloads WHERE status='completed'");
}

void expect_whole_files_only(const std::filesystem::path& dl, const std::map<std::string, std::string>& digests) {
  std::map<std::string, std::filesystem::path> found;
  std::vector<std::string> stray;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dl)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      if (name.find(".vandupart") != std::string::npos) stray.push_back(entry.path().string());
      continue;
    }
    // A second file of the same name is stray even if whole: with a.bin in `dl` and again in a
    // subfolder, whichever is met later is reported.
    if (digests.count(name) == 0 || found.count(name) != 0) {
      stray.push_back(entry.path().string());
    } else {
      found[name] = entry.path();
    }
  }
  EXPECT_TRUE(stray.empty()) << ::testing::PrintToString(stray);
  for (const auto& [name, digest] : digests) {
    // Asked first, since found[name] would insert an empty path for a missing file. The loop goes
    // on, so all missing names are reported.
    if (found.count(name) == 0) {
      ADD_FAILURE() << name << " is missing";
      continue;
    }
    auto sha = nuvex::testing::fixtures::sha256_file_hex(found[name]);
    ASSERT_TRUE(sha) << sha.error();
    EXPECT_EQ(*sha, digest) << name;
  }
}

bool is_event(std::string_view line, std::string_view type) {
  // The closing quote belongs to the prefix, so a type doesn't match a longer one that begins with
  // it.
  return line.starts_with("{\"type\":\"" + std::string(type) + "\"");
}

}  // namespace nuvex::core::manager::core::testing
