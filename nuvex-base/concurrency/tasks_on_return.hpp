#pragma once

// The first local of a program's main. As main returns, the detached tasks (spawn_detached, and
// the writer threads handed over to the same table) are awaited while every static is still
// there: the ended ones are joined, those still working get the grace of the process's end.
// Without it the wait falls to the exit handler registered at the first task, which runs only
// after the statics made since (the log's sinks, TLS libraries' own exit handlers, tables built
// at first use) have been destroyed, while a task may still be using them or ending its thread.
namespace nuvex::concurrency {

class AwaitTasksOnReturn {
 public:
  AwaitTasksOnReturn() = default;
  ~AwaitTasksOnReturn();
  AwaitTasksOnReturn(const AwaitTasksOnReturn&) = delete;
  AwaitTasksOnReturn& operator=(const AwaitTasksOnReturn&) = delete;
};

}  // namespace nuvex::concurrency
