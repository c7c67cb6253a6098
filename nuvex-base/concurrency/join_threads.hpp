#pragma once

#include <thread>
#include <vector>

namespace nuvex::concurrency {

// Joins each thread that has ended or is ending; the calling thread's own, when it is among them
// (the end was reached from one of those threads), is let go instead and ends on its own.
void join_all_but_this(std::vector<std::thread>& threads);

}  // namespace nuvex::concurrency
