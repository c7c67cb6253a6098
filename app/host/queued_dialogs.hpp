#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/host/dialogs.hpp"
#include "nuvex-base/json/value.hpp"

// The dialogs of tests and of the test bridge: each dialog takes the next answer a test queued
// (the JSON form of what the page gets: a path, a list of paths, true or false, or null for a
// cancel); with none queued it is cancelled. Every dialog asked is recorded with its window.
namespace nuvex::app::host {

class QueuedDialogs final : public Dialogs {
 public:
  struct Asked {
    std::string window;
    std::variant<OpenDialog, SaveDialog, MessageDialog> dialog;
    bool question = false;  // `ask` rather than `message`
  };

  void queue(json::Value answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
  }
  std::vector<Asked> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

  std::optional<std::vector<std::string>> open(const std::string& window, const OpenDialog& dialog) override {
    auto answer = next(Asked{window, dialog});
    if (answer.is_string()) return std::vector<std::string>{*answer.as_string()};
    if (!answer.is_array()) return std::nullopt;
    std::vector<std::string> paths;
    for (const auto& path : *answer.as_array()) {
      if (path.is_string()) paths.push_back(*path.as_string());
    }
    return paths;
  }
  std::optional<std::string> save(const std::string& window, const SaveDialog& dialog) override {
    auto answer = next(Asked{window, dialog});
    if (answer.is_string()) return *answer.as_string();
    return std::nullopt;
  }
  void message(const std::string& window, const MessageDialog& dialog) override { (void)next(Asked{window, dialog}); }
  bool ask(const std::string& window, const MessageDialog& dialog) override {
    auto answer = next(Asked{window, dialog, true});
    return answer.is_bool() && *answer.as_bool();
  }

 private:
  json::Value next(Asked asked) {
    std::lock_guard lock(mutex_);
    asked_.push_back(std::move(asked));
    if (answers_.empty()) return json::Value();
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
  }

  mutable std::mutex mutex_;  // "queued dialogs lock"
  std::deque<json::Value> answers_;
  std::vector<Asked> asked_;
};

}  // namespace nuvex::app::host
