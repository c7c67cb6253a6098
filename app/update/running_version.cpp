/*
 * Keeps one process-wide version text behind a mutex. Readers get a copy made under the lock, so a
 * test's replacement can never be seen half written.
 */
#include "app/update/running_version.hpp"

#include <mutex>

#include "nuvex-core/manager/core/bootstrap.hpp"

namespace nuvex::app::update {

namespace {

struct VersionCell {
  std::mutex mutex;  // "running version lock"
  std::string version{core::manager::core::kAppVersion};
};

// Built on the first call, which the language makes thread-safe.
VersionCell& cell() {
  static VersionCell version;
  return version;
}

}  // namespace

std::string running_version() {
  std::lock_guard lock(cell().mutex);
  return cell().version;
}

#ifdef VANDU_TEST_BRIDGE
void set_test_running_version(std::string version) {
  std::lock_guard lock(cell().mutex);
  cell().version = std::move(version);
}
#endif

}  // namespace nuvex::app::update
