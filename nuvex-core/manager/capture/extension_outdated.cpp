#include "nuvex-core/capture/version_order.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::core::manager::core {

bool Core::extension_outdated() const {
  // The two records are read one after the other, never under both locks.
  const std::optional<std::string> install_type = extension_install_type();
  if (install_type == "admin" || install_type == "normal") return false;
  const std::optional<std::string> version = extension_version();
  if (!version) return false;
  return nuvex::core::capture::is_older_version(*version, kAppVersion);  // against this version
}

}  // namespace nuvex::core::manager::core
