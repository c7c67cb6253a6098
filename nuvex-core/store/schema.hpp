#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace nuvex::core::store {

// The schema version this program writes and reads.
inline constexpr std::int64_t kSchemaVersion = 1;

inline constexpr std::string_view kCreateMeta =
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);";

// The version-1 tables and indexes, without BEGIN/COMMIT: the caller runs them in one
// transaction together with the version row.
extern const char* const kSchemaV1;

// A stored version text: an optional single sign and one or more ASCII digits, within 64 bits.
std::optional<std::int64_t> parse_schema_version(std::string_view text);

}  // namespace nuvex::core::store
