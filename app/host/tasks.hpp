#pragma once

#include <functional>
#include <string>

// The asynchronous run time: work that runs off the main thread.
namespace nuvex::app::host {

class Tasks {
 public:
  virtual ~Tasks() = default;
  // Runs `task` on a worker of the run time; `name` names it in the log if it throws.
  virtual void spawn(std::string name, std::function<void()> task) = 0;
};

}  // namespace nuvex::app::host
