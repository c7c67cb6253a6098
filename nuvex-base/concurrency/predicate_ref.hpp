#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace nuvex::concurrency {

// A non-owning reference to a callable returning bool, for predicates handed through virtual calls.
class PredicateRef {
 public:
  template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, PredicateRef>)
  PredicateRef(F& f)  // NOLINT(google-explicit-constructor)
      : object_(std::addressof(f)), call_([](void* o) -> bool { return (*static_cast<F*>(o))(); }) {}

  bool operator()() const { return call_(object_); }

 private:
  void* object_;
  bool (*call_)(void*);
};

}  // namespace nuvex::concurrency
