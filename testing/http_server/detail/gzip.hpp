#pragma once

#include <string>
#include <string_view>

namespace nuvex::testing::http_server::detail {

// `bytes` as a gzip member (zlib, default level).
std::string gzip_compress(std::string_view bytes);

}  // namespace nuvex::testing::http_server::detail
