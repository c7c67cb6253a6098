#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "nuvex-engine/relay/realtime/realtime_channel.hpp"
#include "testing/account_service/account_service_standin.hpp"

namespace nuvex::engine::relay::test {

// A count that tests wait on with a bound.
class Counter {
 public:
  // Told under the lock: a waiter that has seen its count may destroy the counter at once, which
  // must not find this thread still inside the notification.
  void add() {
    std::lock_guard lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  std::size_t value() const {
    std::lock_guard lock(mutex_);
    return count_;
  }
  bool wait_for_at_least(std::size_t n, std::chrono::milliseconds bound = std::chrono::seconds(10)) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return count_ >= n; });
  }

 private:
  mutable std::mutex mutex_;  // "counter lock"
  mutable std::condition_variable changed_;
  std::size_t count_ = 0;
};

// The account stand-in with one user and an access token for it.
class RealtimeTest : public ::testing::Test {
 protected:
  static constexpr const char* kUser = "user-1";
  static constexpr const char* kTopic = "realtime:relay:user-1";

  void SetUp() override;

  realtime::ChannelOptions options() const;
  // Connects as the user with the stand-in's token; fails the test on an error.
  std::pair<realtime::RealtimeChannel, realtime::EventReceiver> open(const std::string& presence_key,
                                                                    realtime::ChannelOptions opts);
  std::pair<realtime::RealtimeChannel, realtime::EventReceiver> open(const std::string& presence_key) {
    return open(presence_key, options());
  }
  // Connects and takes `Joined` and the presence state.
  std::pair<realtime::RealtimeChannel, realtime::EventReceiver> open_joined(const std::string& presence_key,
                                                                           realtime::ChannelOptions opts);
  std::pair<realtime::RealtimeChannel, realtime::EventReceiver> open_joined(const std::string& presence_key) {
    return open_joined(presence_key, options());
  }

  // The next event, waiting at most ten seconds (an empty `Closed` text when none came).
  static realtime::RealtimeEvent next(realtime::EventReceiver& events);
  // The frames one connection sent, as the stand-in logged them.
  std::vector<std::string> frames_of(std::size_t connection) const;

  std::unique_ptr<testing::account_service::AccountServiceStandIn> service;
  std::string token;
};

}  // namespace nuvex::engine::relay::test
