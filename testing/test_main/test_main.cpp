#include <gtest/gtest.h>

#include "nuvex-base/curl/global_init.hpp"
#include "nuvex-base/concurrency/tasks_on_return.hpp"

// The main of every test program: GoogleTest's own, with the detached tasks the cases started
// awaited as it returns, while the statics they may still reach are all there.
int main(int argc, char** argv) {
  const nuvex::concurrency::AwaitTasksOnReturn tasks_awaited;
  nuvex::curl::initialise_global();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
