#pragma once

#include <utility>  // before Boost.Asio (1.74 misses it with GCC 12)

#include <boost/asio/thread_pool.hpp>
#include <cstddef>

#include "app/host/tasks.hpp"

namespace nuvex::app::shell {

// The asynchronous run time of the program: a fixed set of worker threads. A task that throws is
// logged as a panic ("panic: task <name> threw: <what>" and a backtrace) and the pool runs on.
class TaskPool final : public host::Tasks {
 public:
  explicit TaskPool(std::size_t threads);
  ~TaskPool() override;  // waits for the tasks still running
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void spawn(std::string name, std::function<void()> task) override;

 private:
  boost::asio::thread_pool pool_;
};

}  // namespace nuvex::app::shell
