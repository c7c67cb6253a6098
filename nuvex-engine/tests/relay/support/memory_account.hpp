#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "nuvex-engine/relay/relay_account.hpp"

namespace nuvex::engine::relay::test {

// An account provider whose store is a map; the rest answers as a signed-in account would.
class MemoryAccount final : public RelayAccount {
 public:
  std::optional<std::string> user_id() const override { return "user-1"; }
  std::optional<std::string> email() const override { return "someone@example.test"; }
  std::string device_id() const override { return "pc-device"; }
  std::string device_name() const override { return "Test PC"; }
  std::pair<std::string, std::string> service_endpoint() const override { return {"https://127.0.0.1:1", "key"}; }
  std::optional<std::string> fresh_access_token() override { return std::nullopt; }
  std::expected<bool, std::string> paired_devices(const std::string&, const std::string&) override { return false; }
  std::optional<std::string> load_value(const std::string& key) const override {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  void store_value(const std::string& key, const std::optional<std::string>& value) override {
    std::lock_guard lock(mutex_);
    if (value) {
      values_[key] = *value;
    } else {
      values_.erase(key);
    }
  }
  void report(const std::string&, std::chrono::system_clock::time_point, std::uint64_t, const std::string&) override {}

 private:
  mutable std::mutex mutex_;  // "memory account lock"
  std::map<std::string, std::string> values_;
};

}  // namespace nuvex::engine::relay::test
