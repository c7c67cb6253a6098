/*
 * Feeds byte strings to a LineSplitter in chunks of several sizes and checks that the sink gets
 * the same lines each time. A fresh splitter serves each chunk size, because it carries an
 * unfinished line from one feed to the next; finish comes after the last feed to hand over what is
 * left.
 */
#include "nuvex-video/process/line_splitter.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace nuvex::video::process {
namespace {

struct SplitCase {
  const char* name;
  std::string bytes;
  std::size_t max_line;
  std::vector<std::string> lines;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitLines : public ::testing::TestWithParam<SplitCase> {};

// Every case is fed whole, in one-byte chunks and in chunks of three: the lines are the same.
TEST_P(SplitLines, WhateverTheChunks) {
  const auto& c = GetParam();
  // One more than the size puts the whole text in a single feed. Empty text skips feed altogether,
  // so that row tests finish alone.
  for (const std::size_t chunk : {c.bytes.size() + 1, std::size_t{1}, std::size_t{3}}) {
    LineSplitter splitter(c.max_line);
    std::vector<std::string> got;
    const LineSplitter::LineSink sink = [&got](std::string_view line) { got.emplace_back(line); };
    // substr cuts the last chunk short: "a\r\nb\n" in threes is fed as "a\r\n" and "b\n".
    for (std::size_t at = 0; at < c.bytes.size(); at += chunk) splitter.feed(std::string_view(c.bytes).substr(at, chunk), sink);
    splitter.finish(sink);
    EXPECT_EQ(got, c.lines) << "chunks of " << chunk;
  }
}

constexpr std::size_t kNoLimit = std::string::npos;

// With a limit of 3, "abcdefg" comes out as "abc", "def" and "g". A line of exactly 3 bytes must
// not leave an empty piece behind when its line feed follows.
const SplitCase kSplits[] = {
    {"line_feeds_go_carriage_returns_stay", "a\r\nb\n", kNoLimit, {"a\r", "b"}},
    {"empty_lines", "\n\nx\n", kNoLimit, {"", "", "x"}},
    {"last_line_without_line_feed", "a\nbc", kNoLimit, {"a", "bc"}},
    {"nothing", "", kNoLimit, {}},
    {"bytes_are_not_decoded", "\xff\xfe\n", kNoLimit, {"\xff\xfe"}},
    {"long_line_in_pieces", "abcdefg\nhi\n", 3, {"abc", "def", "g", "hi"}},
    {"piece_ends_at_the_line_feed", "abc\nd\n", 3, {"abc", "d"}},
};

INSTANTIATE_TEST_SUITE_P(Bytes, SplitLines, ::testing::ValuesIn(kSplits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::video::process
