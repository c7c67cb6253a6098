#pragma once

#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/json/output.hpp"

namespace nuvex::json {

// Builds a value tree from tokens. A 32-bit float becomes the f64 node of exactly its value
// (0.6f gives 0.6000000238418579); a float that is not finite becomes null.
class ValueBuilder final : public Output {
 public:
  void begin_object() override;
  void key(std::string_view key) override;
  void end_object() override;
  void begin_array() override;
  void end_array() override;
  void null() override;
  void boolean(bool b) override;
  void u64(std::uint64_t n) override;
  void i64(std::int64_t n) override;
  void f64(double d, FloatWidth width) override;
  void string(std::string_view s) override;

  // The finished value (null when nothing was written).
  Value take() { return std::move(root_); }

 private:
  struct Open {
    Value node;
    std::string key;  // the key of this container within its parent object
  };
  void put(Value v);

  std::vector<Open> stack_;
  std::string pending_key_;
  Value root_;
};

}  // namespace nuvex::json
