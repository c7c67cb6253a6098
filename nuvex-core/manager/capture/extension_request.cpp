#include "nuvex-core/manager/capture/extension_request.hpp"

#include <limits>

namespace nuvex::core::manager::capture {

std::optional<std::string> text_field(const json::Value& request, std::string_view key) {
  const json::Value* value = request.find(key);
  const std::string* text = value != nullptr ? value->as_string() : nullptr;
  if (text == nullptr || text->empty()) return std::nullopt;
  return *text;
}

std::optional<std::uint64_t> count_field(const json::Value& request, std::string_view key) {
  const json::Value* value = request.find(key);
  if (value == nullptr) return std::nullopt;
  if (const std::uint64_t* u = value->as_u64()) return *u;
  if (const std::int64_t* i = value->as_i64(); i != nullptr && *i >= 0) return static_cast<std::uint64_t>(*i);
  return std::nullopt;
}

std::optional<std::uint64_t> nonzero_count_field(const json::Value& request, std::string_view key) {
  auto count = count_field(request, key);
  if (count == 0U) return std::nullopt;
  return count;
}

std::string request_type(const json::Value& request) { return text_field(request, "type").value_or(""); }

nuvex::core::capture::HeaderPairs header_list(const json::Value& request, std::string_view key) {
  const json::Value* value = request.find(key);
  if (value == nullptr) return {};
  return nuvex::core::capture::header_pairs_from_json(*value);
}

std::optional<std::int64_t> signed_integer_field(const json::Value& request, std::string_view key) {
  const json::Value* value = request.find(key);
  if (value == nullptr) return std::nullopt;
  if (const std::int64_t* i = value->as_i64()) return *i;
  if (const std::uint64_t* u = value->as_u64();
      u != nullptr && *u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return static_cast<std::int64_t>(*u);
  }
  return std::nullopt;
}

}  // namespace nuvex::core::manager::capture
