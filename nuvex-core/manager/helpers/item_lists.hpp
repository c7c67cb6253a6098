#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/store/download_item.hpp"

// Items turned into start lists and export records.
namespace nuvex::core::manager::helpers {

// Appends the ids of the first `n` items, in order, to `start_list`.
void take_item_ids(std::span<const store::DownloadItem* const> items, std::size_t n,
                   std::vector<std::string>& start_list);

// The item as one object of the download list file, with ten keys in sorted order: category,
// checksum (null when none), description, fileName, kind, referer (null when none), saveDir,
// size (null when unknown), status, url. Fails with "path contains invalid UTF-8 characters" for
// a save folder that is not UTF-8.
std::expected<json::Value, std::string> export_item_value(const store::DownloadItem& item);

}  // namespace nuvex::core::manager::helpers
