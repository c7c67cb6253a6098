#include "nuvex-base/concurrency/guarded.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace nuvex::concurrency {
namespace {

TEST(Guarded, WithHandsBackTheResultAndGuardChangesTheValue) {
  Guarded<int> value("counter lock", 1);
  EXPECT_EQ(value.with([](int& v) { return v + 1; }).value(), 2);
  EXPECT_TRUE(value.with([](int& v) { v = 5; }));
  {
    auto guard = value.lock();
    ASSERT_TRUE(guard);
    EXPECT_EQ(**guard, 5);
    **guard = 7;
  }
  EXPECT_EQ(value.with([](const int& v) { return v; }).value(), 7);
}

// Either way a holder fails (a throwing function, an exception passing a held guard), the lock is
// broken for good, and the failure names it.
TEST(Guarded, AHolderThatThrowsPoisonsTheLockByName) {
  Guarded<int> by_function("table lock", 1);
  auto thrown = by_function.with([](int&) -> int { throw std::runtime_error("boom"); });
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.error(), PoisonedLock{"table lock"});
  EXPECT_EQ(thrown.error().message(), "table lock poisoned");
  EXPECT_FALSE(by_function.with([](int& v) { v = 2; }));
  EXPECT_FALSE(by_function.lock());

  Guarded<std::string> by_guard("name lock", "x");
  try {
    auto guard = by_guard.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(by_guard.lock().error().message(), "name lock poisoned");
  EXPECT_EQ(by_guard.with([](std::string& s) { return s; }).error(), PoisonedLock{"name lock"});
}

// An owner's own error type, made by its poisoned_error overload.
namespace owner {
struct Failure {
  std::string text;
};
Failure poisoned_error(std::type_identity<Failure>, const PoisonedLock& lock) { return {"internal: " + lock.message()}; }
}  // namespace owner

TEST(Guarded, AnOwnersErrorTypeIsMadeByItsOverload) {
  Guarded<int, owner::Failure> value("job meta lock", 0);
  (void)value.with([](int&) { throw std::logic_error("x"); });
  EXPECT_EQ(value.lock().error().text, "internal: job meta lock poisoned");
}

// A value its owner changes all-or-nothing: a holder that throws leaves the lock usable, and its
// exception reaches the caller.
TEST(Guarded, AnUnbreakableLockHandsBackPlainResultsAndPassesAThrowOn) {
  Guarded<int, Unbreakable> value("table lock", 1);
  EXPECT_EQ(value.with([](int& v) { return v + 1; }), 2);
  EXPECT_THROW(value.with([](int&) -> int { throw std::runtime_error("boom"); }), std::runtime_error);
  value.with([](int& v) { v = 3; });
  EXPECT_EQ(value.with([](const int& v) { return v; }), 3);
}

}  // namespace
}  // namespace nuvex::concurrency
