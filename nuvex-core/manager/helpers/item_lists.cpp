#include "nuvex-core/manager/helpers/item_lists.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <type_traits>

#include "nuvex-base/json/records.hpp"

namespace nuvex::core::manager::helpers {
namespace {

// One entry of the download list file; its fields are listed in key order.
struct ExportedItem {
  std::string category;
  std::optional<std::string> checksum;
  std::string description;
  std::string file_name;
  std::string kind;
  std::optional<std::string> referer;
  std::filesystem::path save_dir;
  std::optional<std::uint64_t> size;
  std::string status;
  std::string url;
};

constexpr auto json_record(std::type_identity<ExportedItem>) {
  using json::field;
  using E = ExportedItem;
  return json::record<E>("ExportedItem", field("category", &E::category), field("checksum", &E::checksum),
                         field("description", &E::description), field("fileName", &E::file_name),
                         field("kind", &E::kind), field("referer", &E::referer), field("saveDir", &E::save_dir),
                         field("size", &E::size), field("status", &E::status), field("url", &E::url));
}

}  // namespace

void take_item_ids(std::span<const store::DownloadItem* const> items, std::size_t n,
                   std::vector<std::string>& start_list) {
  for (const auto* item : items.first(std::min(n, items.size()))) start_list.push_back(item->id);
}

std::expected<json::Value, std::string> export_item_value(const store::DownloadItem& item) {
  const ExportedItem exported{item.category,
                              item.checksum,
                              item.description,
                              item.file_name,
                              std::string(item.kind.name()),
                              item.referer,
                              item.save_dir,
                              item.size,
                              std::string(store::status_name(item.status)),
                              item.url};
  auto value = json::write_value(exported);
  if (!value) return std::unexpected(value.error().message());
  return std::move(*value);
}

}  // namespace nuvex::core::manager::helpers
