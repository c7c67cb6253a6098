/*
 * Assembles a value tree from output calls, using a stack of unfinished containers. A container
 * joins its parent only when it ends, so its key waits in the stack entry meanwhile.
 */
#include "nuvex-base/json/value_builder.hpp"

namespace nuvex::json {

void ValueBuilder::put(Value v) {
  if (stack_.empty()) {
    root_ = std::move(v);
    return;
  }
  Value& top = stack_.back().node;
  if (Array* a = top.as_array()) {
    a->push_back(std::move(v));
  } else {
    // A repeated key replaces the earlier value.
    top.as_object()->insert_or_assign(std::move(pending_key_), std::move(v));
    pending_key_.clear();
  }
}

void ValueBuilder::begin_object() { stack_.push_back({Value(Object{}), std::move(pending_key_)}); pending_key_.clear(); }
void ValueBuilder::begin_array() { stack_.push_back({Value(Array{}), std::move(pending_key_)}); pending_key_.clear(); }

void ValueBuilder::end_object() {
  Open done = std::move(stack_.back());
  stack_.pop_back();
  // For `{"a":[1]}` the array took "a" along when it began; restoring it lets put() file the
  // finished array under "a".
  pending_key_ = std::move(done.key);
  put(std::move(done.node));
}
void ValueBuilder::end_array() { end_object(); }

void ValueBuilder::key(std::string_view key) { pending_key_.assign(key); }
void ValueBuilder::null() { put(Value()); }
void ValueBuilder::boolean(bool b) { put(Value(b)); }
void ValueBuilder::u64(std::uint64_t n) { put(Value(n)); }
// Value picks the kind by sign, so a 5 passed here becomes a u64 node.
void ValueBuilder::i64(std::int64_t n) { put(Value(n)); }
void ValueBuilder::f64(double d, FloatWidth) { put(Value(d)); }
void ValueBuilder::string(std::string_view s) { put(Value(s)); }

}  // namespace nuvex::json
