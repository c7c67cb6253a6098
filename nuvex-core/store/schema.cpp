#include "nuvex-core/store/schema.hpp"

#include <charconv>
#include <string>

namespace nuvex::core::store {

const char* const kSchemaV1 = R"sql(
CREATE TABLE settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE categories (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  icon TEXT NOT NULL,
  extensions TEXT NOT NULL,
  save_dir TEXT,
  builtin INTEGER NOT NULL,
  position INTEGER NOT NULL
);
CREATE TABLE queues (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  max_concurrent INTEGER NOT NULL,
  speed_limit INTEGER NOT NULL,
  position INTEGER NOT NULL,
  builtin INTEGER NOT NULL,
  schedule TEXT NOT NULL,
  running INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE downloads (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  url TEXT NOT NULL,
  final_url TEXT,
  file_name TEXT NOT NULL,
  save_dir TEXT NOT NULL,
  size INTEGER,
  downloaded INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL,
  error TEXT,
  category TEXT NOT NULL,
  queue_id TEXT,
  description TEXT NOT NULL DEFAULT '',
  referer TEXT,
  added_at INTEGER NOT NULL,
  last_try_at INTEGER,
  finished_at INTEGER,
  resumable INTEGER,
  connections INTEGER NOT NULL,
  speed_limit INTEGER NOT NULL DEFAULT 0,
  checksum TEXT,
  trashed INTEGER NOT NULL DEFAULT 0,
  position INTEGER NOT NULL DEFAULT 0,
  mirrors TEXT NOT NULL DEFAULT '[]',
  grabber_project TEXT,
  request TEXT,
  resume TEXT,
  media TEXT
);
CREATE INDEX downloads_status ON downloads(status);
CREATE INDEX downloads_queue ON downloads(queue_id, position);
CREATE TABLE grabber_projects (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  config TEXT NOT NULL,
  results TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
)sql";

std::optional<std::int64_t> parse_schema_version(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // Parse with the sign so that the most negative value still fits.
  std::string signed_text = negative ? "-" + std::string(digits) : std::string(digits);
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), value);
  if (ec != std::errc() || end != signed_text.data() + signed_text.size()) return std::nullopt;
  return value;
}

}  // namespace nuvex::core::store
