/*
 * Ties the wait for task threads to leaving a scope.
 */
#include "nuvex-base/concurrency/tasks_on_return.hpp"

#include "nuvex-base/concurrency/task_threads.hpp"

namespace nuvex::concurrency {

AwaitTasksOnReturn::~AwaitTasksOnReturn() { detail::await_task_threads(); }

}  // namespace nuvex::concurrency
