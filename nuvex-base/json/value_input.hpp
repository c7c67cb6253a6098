#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nuvex-base/json/input.hpp"

namespace nuvex::json {

// Object entries in the order they were read, repeats kept: what a tagged union holds aside
// until its tag is known.
using Entries = std::vector<std::pair<std::string, Value>>;

// Reads records from a value tree (the value road), or from entries held aside while a text was
// read; then every refusal carries the text position `at`.
class ValueInput final : public Input {
 public:
  // Marks a tree whose content the read may take over.
  struct TakeOver {};

  explicit ValueInput(const Value& root, std::optional<Position> at = std::nullopt) : next_(&root), at_(at) {}
  // Reads `root` and moves its texts and subtrees into the record (string() and tree() take them),
  // so the tree is left hollow: for a tree that is read once and dropped.
  ValueInput(Value& root, TakeOver) : next_(&root), take_over_(true) {}
  // Presents `entries` as one object.
  explicit ValueInput(const Entries& entries, std::optional<Position> at = std::nullopt) : next_entries_(&entries), at_(at) {}

  Road road() const override { return Road::value; }
  Result<Token> peek() override;
  Status null() override;
  Result<bool> boolean() override;
  Result<Number> number() override;
  Result<std::string> string() override;
  Status begin_array() override;
  Result<bool> element() override;
  Status end_array() override;
  Status begin_object() override;
  Result<std::optional<std::string>> next_key() override;
  std::optional<std::size_t> size_hint() override;
  Status skip() override;
  Result<Value> tree() override;
  Error error(std::string reason) override { return Error{std::move(reason), at_}; }
  Error error_at_value(std::string reason) override { return error(std::move(reason)); }

 private:
  struct Frame {
    const Array* array = nullptr;
    const Object* object = nullptr;
    const Entries* entries = nullptr;
    std::size_t index = 0;
    Object::const_iterator it;
  };
  const Value* take();

  const Value* next_ = nullptr;
  const Entries* next_entries_ = nullptr;
  std::vector<Frame> frames_;
  std::optional<Position> at_;
  bool take_over_ = false;  // the root was given as a tree to take over: its nodes may be moved from
};

}  // namespace nuvex::json
