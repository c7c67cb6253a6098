/*
 * Walks a value tree, or a list of held-aside entries, through the same calls that read JSON text.
 * Exactly one value is on offer at a time, in next_ or, for entries, in next_entries_; reading it
 * clears the pointer, and element() or next_key() offers the next one. frames_ records how far
 * each open container has been read. The tree is not copied, so it must outlive the input.
 */
#include "nuvex-base/json/value_input.hpp"

#include <fmt/format.h>

namespace nuvex::json {

const Value* ValueInput::take() {
  const Value* v = next_;
  next_ = nullptr;
  return v;
}

Result<Token> ValueInput::peek() {
  // Entries are tested first because next_ is null while they are on offer.
  if (next_entries_ != nullptr) return Token::object;
  switch (next_->kind()) {
    case Kind::null: return Token::null;
    case Kind::boolean: return Token::boolean;
    case Kind::u64:
    case Kind::i64:
    case Kind::f64: return Token::number;
    case Kind::string: return Token::string;
    case Kind::array: return Token::array;
    case Kind::object: return Token::object;
  }
  return Token::null;
}

Status ValueInput::null() {
  take();
  return {};
}

// The caller must have seen a boolean from peek(): as_bool() gives null for another kind and is
// dereferenced unchecked.
Result<bool> ValueInput::boolean() { return *take()->as_bool(); }

Result<Number> ValueInput::number() {
  const Value* v = take();
  if (const auto* u = v->as_u64()) return Number(*u);
  if (const auto* i = v->as_i64()) return Number(*i);
  return Number(*v->as_f64());
}

Result<std::string> ValueInput::string() {
  const Value* v = take();
  // Casting const away is allowed here because take_over_ is set only by the constructor that
  // receives a non-const root.
  if (take_over_) return std::move(*const_cast<Value*>(v)->as_string());
  return *v->as_string();
}

Status ValueInput::begin_array() {
  Frame f;
  f.array = take()->as_array();
  frames_.push_back(f);
  return {};
}

Result<bool> ValueInput::element() {
  Frame& f = frames_.back();
  if (f.index < f.array->size()) {
    next_ = &(*f.array)[f.index++];
    return true;
  }
  // The frame goes with the false result, so the parent is on top again and end_array() must not
  // be called for this array.
  frames_.pop_back();
  return false;
}

Status ValueInput::end_array() {
  Frame& f = frames_.back();
  // The message gives the array's full length, not the number read: stopping after 2 of 3 elements
  // reports 3.
  if (f.index < f.array->size()) return std::unexpected(error(fmt::format("invalid length {}, expected fewer elements in array", f.array->size())));
  frames_.pop_back();
  return {};
}

Status ValueInput::begin_object() {
  Frame f;
  if (next_entries_ != nullptr) {
    f.entries = next_entries_;
    next_entries_ = nullptr;
  } else {
    f.object = take()->as_object();
    f.it = f.object->begin();
  }
  frames_.push_back(f);
  return {};
}

Result<std::optional<std::string>> ValueInput::next_key() {
  Frame& f = frames_.back();
  if (f.entries != nullptr) {
    if (f.index < f.entries->size()) {
      // Entries come out in stored order with repeats, unlike a tree object, whose map yields each
      // key once in byte order.
      const auto& [k, v] = (*f.entries)[f.index++];
      next_ = &v;
      return std::optional<std::string>(k);
    }
  } else if (f.it != f.object->end()) {
    next_ = &f.it->second;
    // The iterator moves on while the key comes from the entry next_ now points into.
    return std::optional<std::string>((f.it++)->first);
  }
  frames_.pop_back();
  return std::nullopt;
}

std::optional<std::size_t> ValueInput::size_hint() {
  if (next_entries_ != nullptr) return next_entries_->size();
  if (const Array* a = next_->as_array()) return a->size();
  if (const Object* o = next_->as_object()) return o->size();
  return std::nullopt;
}

Status ValueInput::skip() {
  if (next_entries_ != nullptr) {
    next_entries_ = nullptr;
  } else {
    take();
  }
  return {};
}

Result<Value> ValueInput::tree() {
  if (next_entries_ != nullptr) {
    Object o;
    // Entries are copied, even repeats, and the last value of a repeated key wins.
    for (const auto& [k, v] : *next_entries_) o.insert_or_assign(k, v);
    next_entries_ = nullptr;
    return Value(std::move(o));
  }
  const Value* v = take();
  if (take_over_) return std::move(*const_cast<Value*>(v));
  return *v;
}

}  // namespace nuvex::json
