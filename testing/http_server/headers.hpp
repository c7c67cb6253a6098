#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nuvex::testing::http_server {

// Header fields in the order they were sent; names keep their spelling, lookups ignore case.
using Headers = std::vector<std::pair<std::string, std::string>>;

bool iequals(std::string_view a, std::string_view b);

// The first value of `name`, if present.
std::optional<std::string> find_header(const Headers& headers, std::string_view name);

// Every value of `name`, in order.
std::vector<std::string> find_headers(const Headers& headers, std::string_view name);

}  // namespace nuvex::testing::http_server
