#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "testing/http_server/request_log.hpp"

namespace nuvex::testing::http_server::detail {

// The single range of a "bytes=" Range field; none for other units, several ranges or bad syntax.
std::optional<ByteRange> parse_single_range(std::string_view field);

// A range resolved against a body of `total` bytes: [begin, end).
struct Span {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

enum class RangeFit { satisfiable, unsatisfiable };

struct ResolvedRange {
  RangeFit fit = RangeFit::satisfiable;
  Span span;
};

ResolvedRange resolve_range(const ByteRange& range, std::uint64_t total);

}  // namespace nuvex::testing::http_server::detail
