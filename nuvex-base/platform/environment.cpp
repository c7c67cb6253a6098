/*
 * Reads variables and the account's home from the running process and the password database, or
 * from memory in the fake; an unset variable gives nullopt, one set to nothing an empty string.
 */
#include "nuvex-base/platform/environment.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace nuvex::platform {

std::optional<std::string> ProcessEnvironment::get(std::string_view name) const {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> ProcessEnvironment::account_home() const {
  long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  while (true) {
    int rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    // ERANGE means the entry did not fit, so the buffer doubles: from 16384 bytes that is six
    // times at most, up to 1 MiB, where another ERANGE ends in nullopt.
    if (rc == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc != 0 || found == nullptr || entry.pw_dir == nullptr || *entry.pw_dir == '\0') return std::nullopt;
    return std::string(entry.pw_dir);
  }
}

std::optional<std::string> FakeEnvironment::get(std::string_view name) const {
  auto it = vars_.find(name);
  if (it == vars_.end()) return std::nullopt;
  return it->second;
}

}  // namespace nuvex::platform
