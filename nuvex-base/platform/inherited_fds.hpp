#pragma once

// What the program's children inherit. Every descriptor the program makes itself is close-on-exec
// where it is made (O_CLOEXEC, SOCK_CLOEXEC, pipe2). These cover descriptors a library made
// without it, and the children the program starts itself, so that a child (the video tool, a
// browser, a web view's process) never holds a download's connection, the endpoint or a file open.
namespace nuvex::platform {

// Marks a descriptor that a library opened as close-on-exec.
void keep_from_children(int fd);

// In a forked child before exec: every descriptor above standard error closes at exec.
// Async-signal-safe.
void close_inherited_at_exec() noexcept;

}  // namespace nuvex::platform
