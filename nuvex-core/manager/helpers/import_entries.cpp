#include "nuvex-core/manager/helpers/import_entries.hpp"

#include "nuvex-base/json/parse.hpp"
#include "nuvex-core/manager/helpers/text_lists.hpp"

namespace nuvex::core::manager::helpers {

namespace {

std::optional<std::string> text_at(const json::Value& object, std::string_view key) {
  const json::Value* value = object.find(key);
  const std::string* text = value ? value->as_string() : nullptr;
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::vector<ImportEntry> list_file_entries(const json::Value& document) {
  std::vector<ImportEntry> out;
  const json::Value* items = document.find("items");
  const json::Array* list = items ? items->as_array() : nullptr;
  if (!list) return out;
  for (const json::Value& element : *list) {
    std::optional<std::string> url = text_at(element, "url");
    if (!url) continue;
    out.push_back({std::move(*url), text_at(element, "fileName"), text_at(element, "saveDir"),
                   text_at(element, "description")});
  }
  return out;
}

}  // namespace

std::vector<ImportEntry> read_import_entries(std::string_view text) {
  if (auto document = json::parse(text)) return list_file_entries(*document);
  std::vector<ImportEntry> out;
  for (std::string& line : link_lines(text)) out.push_back({std::move(line), std::nullopt, std::nullopt, std::nullopt});
  return out;
}

}  // namespace nuvex::core::manager::helpers
