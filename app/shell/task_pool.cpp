/*
 * Posts named tasks to a Boost.Asio thread pool and turns what they throw into panic reports.
 */
#include "app/shell/task_pool.hpp"

#include <boost/asio/post.hpp>

#include "app/shell/panic_report.hpp"

namespace nuvex::app::shell {

// Zero becomes one, as a pool without workers would run nothing.
TaskPool::TaskPool(std::size_t threads) : pool_(threads == 0 ? 1 : threads) {}

TaskPool::~TaskPool() { pool_.join(); }

void TaskPool::spawn(std::string name, std::function<void()> task) {
  boost::asio::post(pool_, [name = std::move(name), task = std::move(task)]() noexcept {
    try {
      task();
    } catch (...) {
      report_panic("task " + name + " threw: " + describe_exception(std::current_exception()));
    }
  });
}

}  // namespace nuvex::app::shell
