#include "nuvex-core/manager/helpers/batch_pattern.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <type_traits>
#include <variant>

namespace nuvex::core::manager::helpers {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
// Widths of zero-padded values beyond this are refused.
constexpr std::size_t kMaxPadWidth = 65535;

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::uint64_t> parse_u64(std::string_view s) {
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r = 0;
  return __builtin_mul_overflow(a, b, &r) ? kMax : r;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r = 0;
  return __builtin_add_overflow(a, b, &r) ? kMax : r;
}

std::uint64_t digit_count(std::uint64_t v) {
  std::uint64_t digits = 1;
  for (; v >= 10; v /= 10) ++digits;
  return digits;
}

// The values a bracket's range stands for, with how to write them.
struct NumericRange {
  std::uint64_t start;
  std::uint64_t step;
  bool descending;
  std::uint64_t count;
  std::size_t width;  // 0: no padding
};
struct LetterRange {
  char start;
  std::uint64_t step;
  bool descending;
  std::uint64_t count;
};
struct Literal {};
using Bracket = std::variant<Literal, NumericRange, LetterRange>;

std::uint64_t range_count(std::uint64_t a, std::uint64_t b, std::uint64_t step) {
  const std::uint64_t diff = a > b ? a - b : b - a;
  const std::uint64_t q = diff / step;
  return q == kMax ? kMax : q + 1;
}

std::expected<Bracket, BatchPatternError> classify(std::string_view content) {
  std::string_view range = content;
  std::uint64_t step = 1;
  if (const auto colon = content.find(':'); colon != std::string_view::npos) {
    range = content.substr(0, colon);
    const std::string_view step_text = content.substr(colon + 1);
    if (!all_digits(step_text)) return Literal{};
    const auto parsed = parse_u64(step_text);
    if (!parsed) return std::unexpected(BatchPatternError::invalid_range(std::string(content)));
    step = *parsed;
  }
  const auto dash = range.find('-');
  if (dash == std::string_view::npos) return Literal{};
  const std::string_view first = range.substr(0, dash);
  const std::string_view last = range.substr(dash + 1);

  if (all_digits(first) && all_digits(last)) {
    const auto a = parse_u64(first);
    const auto b = parse_u64(last);
    if (!a || !b || step == 0) {
      return std::unexpected(BatchPatternError::invalid_range(std::string(content)));
    }
    const std::uint64_t count = range_count(*a, *b, step);
    if (count > kBatchUrlLimit) return std::unexpected(BatchPatternError::too_many_urls(count));
    const bool padded =
        (first.size() > 1 && first[0] == '0') || (last.size() > 1 && last[0] == '0');
    const std::size_t width = padded ? std::max(first.size(), last.size()) : 0;
    if (width > kMaxPadWidth) {
      return std::unexpected(BatchPatternError::invalid_range(std::string(content)));
    }
    return NumericRange{*a, step, *b < *a, count, width};
  }
  if (first.size() == 1 && last.size() == 1 && (is_lower(first[0]) || is_upper(first[0])) &&
      (is_lower(last[0]) || is_upper(last[0]))) {
    const char a = first[0];
    const char b = last[0];
    const bool same_case = (is_lower(a) && is_lower(b)) || (is_upper(a) && is_upper(b));
    if (!same_case || step == 0) {
      return std::unexpected(BatchPatternError::invalid_range(std::string(content)));
    }
    const auto ua = static_cast<std::uint64_t>(a);
    const auto ub = static_cast<std::uint64_t>(b);
    return LetterRange{a, step, b < a, range_count(ua, ub, step)};
  }
  return Literal{};
}

std::vector<std::string> values_of(const NumericRange& r) {
  std::vector<std::string> out;
  out.reserve(r.count);
  for (std::uint64_t i = 0; i < r.count; ++i) {
    const std::uint64_t offset = i * r.step;  // never passes the far bound, so never overflows
    const std::uint64_t v = r.descending ? r.start - offset : r.start + offset;
    out.push_back(r.width == 0 ? fmt::format("{}", v) : fmt::format("{:0{}}", v, r.width));
  }
  return out;
}

std::vector<std::string> values_of(const LetterRange& r) {
  std::vector<std::string> out;
  out.reserve(r.count);
  for (std::uint64_t i = 0; i < r.count; ++i) {
    const auto offset = static_cast<int>(i * r.step);
    out.emplace_back(1, static_cast<char>(r.descending ? r.start - offset : r.start + offset));
  }
  return out;
}

// One piece of a read pattern: literal text (Literal with `literal` set), or a range.
struct Piece {
  Bracket range;
  std::string literal;
};

std::uint64_t count_of(const Bracket& b) {
  if (const auto* n = std::get_if<NumericRange>(&b)) return n->count;
  if (const auto* l = std::get_if<LetterRange>(&b)) return l->count;
  return 1;
}

// The bytes of all of a piece's values written once each (a literal is its one value). Called only
// once the product of the counts is within the limit, so the loop is short.
std::uint64_t value_bytes(const Piece& piece) {
  if (const auto* n = std::get_if<NumericRange>(&piece.range)) {
    std::uint64_t bytes = 0;
    for (std::uint64_t i = 0; i < n->count; ++i) {
      const std::uint64_t offset = i * n->step;
      const std::uint64_t v = n->descending ? n->start - offset : n->start + offset;
      bytes += std::max<std::uint64_t>(digit_count(v), n->width);
    }
    return bytes;
  }
  if (const auto* l = std::get_if<LetterRange>(&piece.range)) return l->count;
  return piece.literal.size();
}

// The bytes of all the addresses together: every value of a piece appears in product / count of
// the addresses.
std::uint64_t total_bytes(const std::vector<Piece>& pieces, std::uint64_t product) {
  std::uint64_t total = 0;
  for (const auto& piece : pieces) {
    total = saturating_add(total, saturating_mul(product / count_of(piece.range), value_bytes(piece)));
  }
  return total;
}

}  // namespace

std::string BatchPatternError::message() const {
  if (kind == Kind::InvalidRange) return fmt::format("invalid range [{}]", range);
  if (kind == Kind::TooMuchText) return fmt::format("pattern expands to {} bytes of URLs (limit {})", count, kBatchTextLimit);
  return fmt::format("pattern expands to {} URLs (limit {})", count, kBatchUrlLimit);
}

std::expected<std::vector<std::string>, BatchPatternError> expand_batch_pattern(
    std::string_view pattern) {
  std::vector<Piece> pieces;
  std::string literal;
  std::uint64_t product = 1;
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    const auto open = pattern.find('[', pos);
    if (open == std::string_view::npos) {
      literal.append(pattern.substr(pos));
      break;
    }
    const auto close = pattern.find(']', open + 1);
    if (close == std::string_view::npos) {
      literal.append(pattern.substr(pos));
      break;
    }
    literal.append(pattern.substr(pos, open - pos));
    const std::string_view content = pattern.substr(open + 1, close - open - 1);
    auto bracket = classify(content);
    if (!bracket) return std::unexpected(std::move(bracket.error()));
    if (std::holds_alternative<Literal>(*bracket)) {
      literal.append(pattern.substr(open, close - open + 1));
      pos = close + 1;
      continue;
    }
    if (!literal.empty()) pieces.push_back({Literal{}, std::move(literal)});
    literal.clear();
    product = saturating_mul(product, count_of(*bracket));
    pieces.push_back({*bracket, {}});
    pos = close + 1;
  }
  if (!literal.empty()) pieces.push_back({Literal{}, std::move(literal)});
  // Every range is read before any address is built, so a huge product costs nothing.
  if (product > kBatchUrlLimit) return std::unexpected(BatchPatternError::too_many_urls(product));
  if (const auto bytes = total_bytes(pieces, product); bytes > kBatchTextLimit) {
    return std::unexpected(BatchPatternError::too_much_text(bytes));
  }

  std::vector<std::string> urls{std::string()};
  for (const auto& piece : pieces) {
    if (std::holds_alternative<Literal>(piece.range)) {
      for (auto& u : urls) u += piece.literal;
      continue;
    }
    const std::vector<std::string> values = std::visit(
        [](const auto& r) -> std::vector<std::string> {
          if constexpr (std::is_same_v<std::decay_t<decltype(r)>, Literal>) {
            return {};
          } else {
            return values_of(r);
          }
        },
        piece.range);
    std::vector<std::string> next;
    next.reserve(urls.size() * values.size());
    for (const auto& u : urls) {
      for (const auto& v : values) next.push_back(u + v);
    }
    urls = std::move(next);
  }
  return urls;
}

}  // namespace nuvex::core::manager::helpers
