#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/host/opener.hpp"

// The opener of tests and headless tools: records what it is asked to open or reveal and answers
// with the failure text it was given, if any.
namespace nuvex::app::host {

class RecordingOpener final : public Opener {
 public:
  void open_url(const std::string& url) override {
    std::function<void(const std::string&)> observer;
    {
      std::lock_guard lock(mutex_);
      urls_.push_back(url);
      observer = url_observer_;
    }
    if (observer) observer(url);
  }
  // Hears every address after it is recorded (the test bridge reports it to its tests).
  void observe_urls(std::function<void(const std::string&)> observer) {
    std::lock_guard lock(mutex_);
    url_observer_ = std::move(observer);
  }
  std::expected<void, std::string> open_path(const std::filesystem::path& path) override {
    std::lock_guard lock(mutex_);
    opened_.push_back(path);
    return answer();
  }
  std::expected<void, std::string> reveal_path(const std::filesystem::path& path) override {
    std::lock_guard lock(mutex_);
    revealed_.push_back(path);
    return answer();
  }

  // Every later open or reveal fails with `text` (none: succeeds).
  void fail_with(std::optional<std::string> text) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(text);
  }
  std::vector<std::string> urls() const {
    std::lock_guard lock(mutex_);
    return urls_;
  }
  std::vector<std::filesystem::path> opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  std::vector<std::filesystem::path> revealed() const {
    std::lock_guard lock(mutex_);
    return revealed_;
  }

 private:
  std::expected<void, std::string> answer() const {
    if (failure_) return std::unexpected(*failure_);
    return {};
  }

  mutable std::mutex mutex_;  // "recording opener lock"
  std::vector<std::string> urls_;
  std::function<void(const std::string&)> url_observer_;
  std::vector<std::filesystem::path> opened_;
  std::vector<std::filesystem::path> revealed_;
  std::optional<std::string> failure_;
};

}  // namespace nuvex::app::host
