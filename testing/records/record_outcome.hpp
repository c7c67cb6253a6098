#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "nuvex-base/json/records.hpp"

// What reading a record gives, as one comparable text, for tables of record cases.
namespace nuvex::testing::records {

// Which road a read travels: straight from the text, or through a parsed value tree.
enum class Via { text, tree };

inline const char* via_name(Via via) { return via == Via::text ? "text" : "tree"; }

// "ok " and the record written back as compact text, or the read's (or write's) full message.
template <typename T>
std::string read_outcome(std::string_view input, Via via) {
  json::Result<T> r = [&]() -> json::Result<T> {
    if (via == Via::text) return json::read_text<T>(input);
    auto tree = json::parse(input);
    if (!tree) return std::unexpected(tree.error());
    return json::read_value<T>(*tree);
  }();
  if (!r) return r.error().message();
  auto text = json::write_text(*r);
  return text ? "ok " + *text : "write failed: " + text.error().message();
}

// A row of such a table: the reader to use (read_outcome<T>), the road, the input and the outcome.
struct ReadCase {
  const char* name;
  std::string (*read)(std::string_view, Via);
  Via via;
  std::string input;
  std::string expected;
};

inline void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name << '_' << via_name(c.via); }

// A table of such rows: TEST_P(ReadTable, ...) { EXPECT_EQ(c.read(c.input, c.via), c.expected); }.
class ReadTable : public ::testing::TestWithParam<ReadCase> {};

// `base` with its first `from` replaced by `to`, for rows that vary one key of a common input;
// a marker text that matches no outcome when `from` is not there.
inline std::string replaced(std::string base, std::string_view from, std::string_view to) {
  const auto at = base.find(from);
  if (at == std::string::npos) return "<" + std::string(from) + " not in the text>";
  return base.replace(at, from.size(), to);
}

}  // namespace nuvex::testing::records
