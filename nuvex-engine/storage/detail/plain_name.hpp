#pragma once

#include <string>
#include <string_view>

namespace nuvex::engine::storage::detail {

// The name itself when it is one plain path component; otherwise (empty, ".", "..", holding "/"
// or NUL) its sanitized form, so no name can reach outside the folder it is joined to.
std::string plain_component(std::string_view name);

}  // namespace nuvex::engine::storage::detail
