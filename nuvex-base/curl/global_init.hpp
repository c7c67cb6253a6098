#pragma once

// libcurl's process-wide start (and, through it, OpenSSL's), made once. Every main that links
// libcurl calls it first, on the main thread, before any thread of its own exists: made on a
// worker instead, OpenSSL's own state would be that thread's (its error state outlived the
// thread and was reported as leaked), and its exit handler would be taken mid-run. The
// libraries that open curl handles call it too; after the main's call that is a no-op.
namespace nuvex::curl {

void initialise_global();

}  // namespace nuvex::curl
