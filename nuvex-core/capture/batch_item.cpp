/*
 * Reads one captured item from JSON into a BatchEntry. Only the URL is required; other fields that
 * are missing or of the wrong type are left empty or unset.
 */
#include "nuvex-core/capture/batch_item.hpp"

#include <string>
#include <string_view>

namespace nuvex::core::capture {

namespace {

std::optional<std::string> string_at(const json::Value& item, std::string_view key) {
  const json::Value* value = item.find(key);
  // A missing key and a value that is not a string are treated alike.
  if (value == nullptr || value->as_string() == nullptr) return std::nullopt;
  return *value->as_string();
}

}  // namespace

std::optional<BatchEntry> batch_item_from_json(const json::Value& item) {
  auto url = string_at(item, "url");
  if (!url) return std::nullopt;
  BatchEntry entry;
  entry.url = std::move(*url);
  entry.file_name = string_at(item, "filename").value_or(std::string());
  // A size that is not an unsigned integer is ignored, and the entry is still accepted.
  if (const json::Value* size = item.find("fileSize"); size != nullptr && size->as_u64() != nullptr) entry.size = *size->as_u64();
  entry.mime = string_at(item, "mime");
  entry.referer = string_at(item, "referrer");
  entry.text = string_at(item, "text");
  return entry;
}

}  // namespace nuvex::core::capture
