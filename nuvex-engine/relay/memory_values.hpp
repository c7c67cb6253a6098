#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace nuvex::engine::relay {

// The relay's stored values held in memory, for an account provider whose values live only as
// long as the process (a tool's run, a test): `load` gives none for a missing value, `store` with
// none deletes.
class MemoryValues {
 public:
  std::optional<std::string> load(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  void store(const std::string& key, const std::optional<std::string>& value) {
    std::lock_guard lock(mutex_);
    if (value) {
      values_[key] = *value;
    } else {
      values_.erase(key);
    }
  }

 private:
  mutable std::mutex mutex_;  // "memory values lock"
  std::map<std::string, std::string> values_;
};

}  // namespace nuvex::engine::relay
