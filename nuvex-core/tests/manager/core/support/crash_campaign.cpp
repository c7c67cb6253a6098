#include "support/crash_campaign.hpp"

#include <cstdlib>
#include <random>
#include <string>

#include "support/raw_sql.hpp"

namespace nuvex::core::manager::core::testing {

std::uint64_t crash_seed() {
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
  if (*end != '\0' || count < 0 || count > 1000) return std::nullopt;
  return static_cast<int>(count);
}

long long completed_count(const std::filesystem::path& db) {
  RawSql sql(db);
  return sql.number("SELECT count(*) FROM downloads WHERE status='completed'");
}

bool is_event(std::string_view line, std::string_view type) {
  return line.starts_with("{\"type\":\"" + std::string(type) + "\"");
}

}  // namespace nuvex::core::manager::core::testing
