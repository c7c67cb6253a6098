#pragma once

#include <string_view>
#include <vector>

#include "nuvex-base/json/text_cursor.hpp"
#include "nuvex-base/json/input.hpp"

namespace nuvex::json {

// Reads records straight from a JSON text, without building a tree.
class TextInput final : public Input {
 public:
  explicit TextInput(std::string_view text) : cur_(text) {}

  Road road() const override { return Road::text; }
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
  std::optional<std::size_t> size_hint() override { return std::nullopt; }
  Status skip() override;
  Result<Value> tree() override;
  Error error(std::string reason) override { return cur_.error(std::move(reason)); }
  Error error_at_value(std::string reason) override {
    cur_.peek_token();
    return cur_.error_ahead(std::move(reason));
  }

  // After the one top-level value: only whitespace may follow ("trailing characters").
  Status finish();

 private:
  void close();

  TextCursor cur_;
  std::vector<bool> first_;  // per open container: nothing read from it yet
};

}  // namespace nuvex::json
