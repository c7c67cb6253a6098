#pragma once

// The end of the process joins the threads of detached tasks (task_threads.hpp) from an exit
// handler taken at the first task. A library that takes its own exit handler later (OpenSSL's
// cleanup, through libcurl) would run first, and a task ending after it would find the library
// gone (its thread's state is then never freed). Called right after such a library starts, this
// has the tasks joined again before that library's handler; a second join finds nothing left.
// Called before any task has started it takes nothing: the first task's handler comes later and
// so runs first (a handler taken at the main's start would run after every later one).
namespace nuvex::concurrency {

void join_tasks_before_later_exit_handlers();

}  // namespace nuvex::concurrency
