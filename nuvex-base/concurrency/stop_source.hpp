#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace nuvex::concurrency {

// The default rule for a second stop request: the first reason stays.
template <typename Reason>
Reason keep_first_reason(std::optional<Reason> stored, Reason requested) {
  return stored ? *stored : requested;
}

// A stop signal that carries a reason. Copies share one signal. The reason is stored before the
// signal is raised, so a thread woken by the token reads the new reason. A second request combines
// its reason with the stored one through the combine rule given at creation.
//
// A child source stops whenever its parent stops, with the parent's requested reason; stopping the
// child never touches the parent (a job's stop stops its transfer, the transfer's end leaves the
// job alone).
template <typename Reason>
class StopSource {
 public:
  using Combine = Reason (*)(std::optional<Reason> stored, Reason requested);

  explicit StopSource(Combine combine = &keep_first_reason<Reason>)
      : state_(std::make_shared<State>(combine)) {}

  // A new source linked under this one, with the same combine rule. Made after this source
  // stopped, it starts stopped with this source's reason.
  StopSource child() const {
    StopSource result(state_->combine);
    std::optional<Reason> inherited;
    {
      std::lock_guard guard(state_->mutex);
      std::erase_if(state_->children, [](const auto& weak) { return weak.expired(); });
      state_->children.push_back(result.state_);
      inherited = state_->reason;
    }
    if (inherited) result.request_stop(*inherited);
    return result;
  }

  // Stores the combined reason, raises the signal and passes the request on to every child.
  // Returns true when this call raised the signal.
  bool request_stop(Reason reason) const {
    std::vector<std::weak_ptr<State>> children;
    {
      std::lock_guard guard(state_->mutex);  // "stop lock"
      state_->reason = state_->combine(state_->reason, reason);
      children = state_->children;
    }
    bool raised = state_->source.request_stop();
    for (const auto& weak : children) {
      if (auto child = weak.lock()) StopSource(child).request_stop(reason);
    }
    return raised;
  }

  std::optional<Reason> reason() const {
    std::lock_guard guard(state_->mutex);
    return state_->reason;
  }

  bool stop_requested() const { return state_->source.stop_requested(); }
  std::stop_token token() const { return state_->source.get_token(); }

 private:
  struct State {
    explicit State(Combine c) : combine(c) {}
    std::mutex mutex;
    Combine combine;
    std::optional<Reason> reason;
    std::stop_source source;
    std::vector<std::weak_ptr<State>> children;
  };

  explicit StopSource(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

}  // namespace nuvex::concurrency
