#pragma once

#include <cstdint>
#include <thread>

// The threads of detached tasks (spawn_detached). Nobody waits for such a task, but the process
// does at its end: a task that has returned is joined before the statics go (its thread's own
// teardown included, so no task is half gone when the process checks or frees what is left),
// and a task still working is given a short grace to end. A task that does not end in it runs on.
// The process's own wait is an exit handler registered at the first task, so it runs after every
// static made later (by a library at its first use, often on a task's thread) has gone: a program
// awaits its tasks as its main returns instead (AwaitTasksOnReturn, tasks_on_return.hpp).
namespace nuvex::concurrency::detail {

using TaskThreadId = std::uint64_t;

// A place for the thread of a new task, taken before the thread starts.
TaskThreadId reserve_task_thread();
// Hands the started thread over; the process joins it once it has ended.
void keep_task_thread(TaskThreadId id, std::thread thread);
// Gives up a place whose thread could not be started.
void forget_task_thread(TaskThreadId id);
// Told by the task's thread as its last step, once its body and everything it held are gone.
void task_thread_ended(TaskThreadId id) noexcept;
// Joins the tasks that have ended and gives those still working the grace, then lets them go
// (what the end of the process does; a task started afterwards is the process's again).
void await_task_threads() noexcept;

}  // namespace nuvex::concurrency::detail
