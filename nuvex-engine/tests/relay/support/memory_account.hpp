/*
 * Answers the relay's account calls from fields that a test sets, and records what was asked and
 * reported so the test can read it back afterwards. The setters, the recording overrides and the
 * getters for these fields share one mutex, so a test may change an answer while another thread is
 * asking. Getters return copies, which later calls do not change. Stored values bypass that mutex
 * and go straight to their own member.
 */
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-engine/relay/memory_values.hpp"
#include "nuvex-engine/relay/relay_account.hpp"

namespace nuvex::engine::relay::test {

// An account provider whose store is a map; the rest answers as a signed-in account would, with
// the user, token, endpoint and pairing answer the test sets.
class MemoryAccount : public RelayAccount {
 public:
  std::optional<std::string> user_id() const override {
    std::lock_guard lock(mutex_);
    return user_;
  }
  std::optional<std::string> email() const override { return "someone@example.test"; }
  std::string device_id() const override { return "pc-device"; }
  std::string device_name() const override { return "Test PC"; }
  std::pair<std::string, std::string> service_endpoint() const override {
    std::lock_guard lock(mutex_);
    return endpoint_;
  }
  // Counts the request before answering, so a call that gets no token is counted too.
  std::optional<std::string> fresh_access_token() override {
    std::lock_guard lock(mutex_);
    ++token_requests_;
    return token_;
  }
  // Gives the same answer whatever the arguments are; they are only recorded, in call order, for
  // `pairing_checks()`.
  std::expected<bool, std::string> paired_devices(const std::string& pairing_id, const std::string& phone) override {
    std::lock_guard lock(mutex_);
    pairing_checks_.emplace_back(pairing_id, phone);
    return paired_;
  }

  void set_user(std::optional<std::string> user) {
    std::lock_guard lock(mutex_);
    user_ = std::move(user);
  }
  void set_token(std::optional<std::string> token) {
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
  }
  void set_endpoint(std::string base_url, std::string api_key) {
    std::lock_guard lock(mutex_);
    endpoint_ = {std::move(base_url), std::move(api_key)};
  }
  void set_paired(std::expected<bool, std::string> answer) {
    std::lock_guard lock(mutex_);
    paired_ = std::move(answer);
  }
  std::size_t token_requests() const {
    std::lock_guard lock(mutex_);
    return token_requests_;
  }
  std::vector<std::pair<std::string, std::string>> pairing_checks() const {
    std::lock_guard lock(mutex_);
    return pairing_checks_;
  }
  std::optional<std::string> load_value(const std::string& key) const override { return values_.load(key); }
  void store_value(const std::string& key, const std::optional<std::string>& value) override {
    values_.store(key, value);
  }
  void report(const std::string& phone, std::chrono::system_clock::time_point started, std::uint64_t bytes,
              const std::string& outcome) override {
    std::lock_guard lock(mutex_);
    reports_.push_back({phone, started, bytes, outcome});
  }

  // The sessions reported so far, oldest first.
  struct Report {
    std::string phone;
    std::chrono::system_clock::time_point started;
    std::uint64_t bytes = 0;
    std::string outcome;
  };
  std::vector<Report> reports() const {
    std::lock_guard lock(mutex_);
    return reports_;
  }

 private:
  mutable std::mutex mutex_;  // "memory account lock"
  std::optional<std::string> user_ = "user-1";
  // Empty until `set_token`, so a new account has a user but no access token.
  std::optional<std::string> token_;
  // A loopback address, so a test that sets no endpoint contacts no other machine.
  std::pair<std::string, std::string> endpoint_{"https://127.0.0.1:1", "key"};
  // The default is a successful check that says "not paired", which is different from a failed
  // check; `set_paired` can give either.
  std::expected<bool, std::string> paired_ = false;
  std::size_t token_requests_ = 0;
  std::vector<std::pair<std::string, std::string>> pairing_checks_;
  // Used without taking `mutex_`.
  MemoryValues values_;
  std::vector<Report> reports_;
};

}  // namespace nuvex::engine::relay::test
