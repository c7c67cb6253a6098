#include "nuvex-core/manager/placement/same_path.hpp"

namespace nuvex::core::manager::placement {

namespace {

std::filesystem::path components(const std::filesystem::path& p) {
  std::filesystem::path normal = p.lexically_normal();
  // A trailing separator leaves an empty last component: "/a/b/" is the folder "/a/b".
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

}  // namespace

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) { return components(a) == components(b); }

}  // namespace nuvex::core::manager::placement
