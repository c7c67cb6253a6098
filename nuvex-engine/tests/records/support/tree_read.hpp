#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "nuvex-base/json/records.hpp"

// The stored records are read from value trees: these parse a JSON text first and read the tree.
namespace nuvex::engine::records::test {

inline json::Value tree(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text << ": " << v.error().message();
  return v ? *v : json::Value{};
}

template <typename T>
json::Result<T> read_tree(std::string_view text) {
  return json::read_value<T>(tree(text));
}

// A row of a refusal table: a text that must not read, and the exact message it is refused with.
struct Refused {
  const char* name;
  std::string text;
  const char* message;
};
inline void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

// The refusal's message, or "read" when the text reads.
template <typename T>
std::string refusal(std::string_view text) {
  auto r = read_tree<T>(text);
  return r ? std::string("read") : r.error().message();
}

// The record written as a value tree and printed compact (keys in byte order, as stored).
template <typename T>
std::string stored_text(const T& v) {
  auto tree = json::write_value(v);
  EXPECT_TRUE(tree.has_value()) << tree.error().message();
  return tree ? json::to_text(*tree) : std::string();
}

}  // namespace nuvex::engine::records::test
