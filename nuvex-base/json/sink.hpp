#pragma once

#include <string>
#include <string_view>

namespace nuvex::json {

// Where a text writer puts its bytes.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void put(std::string_view bytes) = 0;
  virtual void put(char c) { put(std::string_view(&c, 1)); }
};

// Appends to a string the caller owns.
class StringSink final : public Sink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  void put(std::string_view bytes) override { out_.append(bytes); }
  void put(char c) override { out_.push_back(c); }

 private:
  std::string& out_;
};

}  // namespace nuvex::json
