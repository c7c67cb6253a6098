/*
 * Scans JSON text in one forward pass and refuses bad input with the line and column reached.
 * peek_token passes white space and shows the next byte without taking it; string, number, ident
 * and key each consume one piece, while next_element and next_entry handle what stands between the
 * parts of a container. skip_value combines them to pass over a whole value. error reports the
 * last byte taken and error_ahead the one after it, so moving a bump across a check changes the
 * reported column.
 */
#include "nuvex-base/json/text_cursor.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>
#include <vector>

#include "nuvex-base/json/detail/utf8.hpp"
#include "nuvex-base/text/utf8.hpp"

namespace nuvex::json {
namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The line and column of the byte before offset `i` (column 0 when `i` starts a line).
Position position_of(std::string_view text, std::size_t i) {
  std::string_view before = text.substr(0, i);
  std::size_t nl = before.rfind('\n');
  std::size_t line_start = nl == std::string_view::npos ? 0 : nl + 1;
  Position p;
  p.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(line_start), '\n'));
  p.column = i - line_start;
  return p;
}

// The decimal exponent of the first significant digit of a float literal that std::from_chars
// found out of range: negative means the value is too small (it rounds to zero).
long long magnitude_of(std::string_view lit) {
  // Two traces: "123e400" has three integer digits with the first one significant, so 3 - 1 - 0 +
  // 400 = 402, too large; "0.001e-400" finds its digit at the third decimal, so -3 - 400 = -403,
  // too small.
  std::size_t i = 0;
  if (i < lit.size() && lit[i] == '-') ++i;
  long long int_digits = 0;
  // LLONG_MIN marks that no significant digit was found yet; the fraction is searched only while
  // it still holds.
  long long first = LLONG_MIN;  // exponent of the first non-zero digit, before the 'e' part
  for (; i < lit.size() && is_digit(lit[i]); ++i, ++int_digits) {
    if (first == LLONG_MIN && lit[i] != '0') first = int_digits;
  }
  if (first != LLONG_MIN) first = int_digits - 1 - first;
  if (i < lit.size() && lit[i] == '.') {
    ++i;
    for (long long j = 0; i < lit.size() && is_digit(lit[i]); ++i, ++j) {
      if (first == LLONG_MIN && lit[i] != '0') first = -(j + 1);
    }
  }
  long long exp = 0;
  if (i < lit.size() && (lit[i] == 'e' || lit[i] == 'E')) {
    ++i;
    bool neg = false;
    if (i < lit.size() && (lit[i] == '+' || lit[i] == '-')) neg = lit[i++] == '-';
    // Capped at each step so that an exponent with very many digits cannot overflow; the sign of
    // the sum is all the caller uses.
    for (; i < lit.size() && is_digit(lit[i]); ++i) exp = std::min<long long>(exp * 10 + (lit[i] - '0'), 1'000'000'000LL);
    if (neg) exp = -exp;
  }
  if (first == LLONG_MIN) return 0;
  return first + exp;
}

}  // namespace

int TextCursor::peek_token() {
  while (pos_ < text_.size()) {
    char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return static_cast<unsigned char>(c);
    ++pos_;
  }
  // End of input is -1, which no byte can equal because bytes are returned as unsigned.
  return -1;
}

Error TextCursor::error(std::string reason) const { return Error{std::move(reason), position_of(text_, pos_)}; }

Error TextCursor::error_ahead(std::string reason) const {
  return Error{std::move(reason), position_of(text_, std::min(text_.size(), pos_ + 1))};
}

// Takes the opening bracket and one level of depth. With 3 levels left, two nested calls succeed
// and the third is refused. The refused level is given back, so the counter does not change on
// failure.
Status TextCursor::enter() {
  bump();
  if (--remaining_depth_ == 0) {
    ++remaining_depth_;
    return std::unexpected(error_ahead("recursion limit exceeded"));
  }
  return {};
}

Result<unsigned> TextCursor::hex4() {
  // Too few bytes left for four digits: move to the end so the error points there.
  if (text_.size() - pos_ < 4) {
    pos_ = text_.size();
    return std::unexpected(error("EOF while parsing a string"));
  }
  unsigned v = 0;
  for (int i = 0; i < 4; ++i) {
    int h = hex_value(peek());
    bump();
    if (h < 0) return std::unexpected(error("invalid escape"));
    v = v * 16 + static_cast<unsigned>(h);
  }
  return v;
}

// With a null `out` the text is checked by the same rules but not stored. On failure `out` may
// already hold the part decoded so far, so callers must discard it.
Status TextCursor::string_into(std::string* out) {
  bump();  // the opening quote
  for (;;) {
    // Copies the longest stretch of plain ASCII in one append; only a quote, a backslash, a
    // control byte or a non-ASCII byte leaves this inner loop before the end.
    std::size_t run = pos_;
    while (pos_ < text_.size()) {
      unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
      ++pos_;
    }
    if (out != nullptr) out->append(text_.substr(run, pos_ - run));
    if (at_end()) return std::unexpected(error("EOF while parsing a string"));
    int c = peek();
    if (c == '"') {
      bump();
      return {};
    }
    if (c < 0x20) {
      bump();
      return std::unexpected(error("control character (\\u0000-\\u001F) found while parsing a string"));
    }
    if (c >= 0x80) {
      // A length of 0 means no valid sequence starts here. A valid one is copied as it stands, so
      // stored text stays well-formed UTF-8.
      std::size_t n = detail::utf8_sequence_length(text_.substr(pos_));
      if (n == 0) {
        bump();
        return std::unexpected(error("invalid unicode code point"));
      }
      if (out != nullptr) out->append(text_.substr(pos_, n));
      pos_ += n;
      continue;
    }
    // A backslash escape.
    bump();
    if (at_end()) return std::unexpected(error("EOF while parsing a string"));
    int e = peek();
    bump();
    char plain = 0;
    switch (e) {
      case '"': plain = '"'; break;
      case '\\': plain = '\\'; break;
      case '/': plain = '/'; break;
      case 'b': plain = '\b'; break;
      case 'f': plain = '\f'; break;
      case 'n': plain = '\n'; break;
      case 'r': plain = '\r'; break;
      case 't': plain = '\t'; break;
      case 'u': break;
      default: return std::unexpected(error("invalid escape"));
    }
    if (e != 'u') {
      if (out != nullptr) out->push_back(plain);
      continue;
    }
    auto cp = hex4();
    if (!cp) return std::unexpected(cp.error());
    unsigned code = *cp;
    // A low surrogate can only be the second half of a pair, so it is refused when it comes first.
    if (code >= 0xDC00 && code <= 0xDFFF) return std::unexpected(error("lone leading surrogate in hex escape"));
    if (code >= 0xD800 && code <= 0xDBFF) {
      for (char want : {'\\', 'u'}) {
        if (at_end()) return std::unexpected(error("EOF while parsing a string"));
        bool ok = peek() == want;
        bump();
        if (!ok) return std::unexpected(error("unexpected end of hex escape"));
      }
      auto low = hex4();
      if (!low) return std::unexpected(low.error());
      if (*low < 0xDC00 || *low > 0xDFFF) return std::unexpected(error("lone leading surrogate in hex escape"));
      code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
    }
    if (out != nullptr) text::append_utf8(*out, code);
  }
}

Result<std::string> TextCursor::string() {
  std::string s;
  if (auto st = string_into(&s); !st) return std::unexpected(st.error());
  return s;
}

Status TextCursor::skip_string() { return string_into(nullptr); }

// Checks the grammar and moves past the literal without computing a value. is_integer turns false
// at a fraction or an exponent, so 1e2 counts as a float although its value is whole.
Status TextCursor::number_syntax(bool* is_integer) {
  *is_integer = true;
  if (peek() == '-') bump();
  if (at_end()) return std::unexpected(error("EOF while parsing a value"));
  int c = peek();
  bump();
  if (c == '0') {
    // A leading zero must stand alone: 0 and 0.5 pass, 01 is refused at the 1.
    if (is_digit(peek())) return std::unexpected(error_ahead("invalid number"));
  } else if (is_digit(c)) {
    while (is_digit(peek())) bump();
  } else {
    return std::unexpected(error("invalid number"));
  }
  // At least one digit must follow a point or an exponent mark, so "1." and "1e+" are refused.
  auto digits_after = [&]() -> Status {
    if (!is_digit(peek())) {
      return std::unexpected(error_ahead(at_end() ? "EOF while parsing a value" : "invalid number"));
    }
    while (is_digit(peek())) bump();
    return {};
  };
  if (peek() == '.') {
    *is_integer = false;
    bump();
    if (auto st = digits_after(); !st) return st;
  }
  if (peek() == 'e' || peek() == 'E') {
    *is_integer = false;
    bump();
    if (peek() == '+' || peek() == '-') bump();
    if (auto st = digits_after(); !st) return st;
  }
  return {};
}

// Integers that fit 64 bits stay exact; larger ones fall through to the double conversion below
// and may lose precision.
Result<Number> TextCursor::number() {
  std::size_t start = pos_;
  bool is_integer = false;
  if (auto st = number_syntax(&is_integer); !st) return std::unexpected(st.error());
  std::string_view lit = text_.substr(start, pos_ - start);
  bool negative = lit.front() == '-';
  if (is_integer) {
    std::string_view digits = negative ? lit.substr(1) : lit;
    std::uint64_t mag = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), mag);
    if (r.ec == std::errc{}) {
      if (!negative) return Number(mag);
      // An integer has no negative zero, so -0 becomes a double to keep its sign.
      if (mag == 0) return Number(-0.0);
      // The magnitude may be one more than the largest positive value. Subtracting from 0 in
      // unsigned arithmetic gives the right bits even for 2^63, which cannot be negated as a
      // signed number.
      if (mag <= (std::uint64_t{1} << 63)) return Number(static_cast<std::int64_t>(0 - mag));
    }
  }
  double d = 0;
  auto r = std::from_chars(lit.data(), lit.data() + lit.size(), d);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars reports too large and too small alike: 1e400 is refused, while 1e-400 becomes a
    // zero with the literal's sign.
    if (magnitude_of(lit) >= 0) return std::unexpected(error("number out of range"));
    d = negative ? -0.0 : 0.0;
  } else if (r.ec != std::errc{} || !std::isfinite(d)) {
    return std::unexpected(error("number out of range"));
  }
  return Number(d);
}

// The caller has seen only the first letter, so the whole word is compared. What follows it is not
// looked at: after "nullx" the x is left for the next read.
Status TextCursor::ident(std::string_view word) {
  for (char want : word) {
    if (at_end()) return std::unexpected(error("EOF while parsing a value"));
    bool ok = text_[pos_] == want;
    bump();
    if (!ok) return std::unexpected(error("expected ident"));
  }
  return {};
}

// Call after an element, not before the first one. True means the comma was taken and a value is
// due; its absence, as in "[1,", is reported by whoever reads that value.
Result<bool> TextCursor::next_element() {
  int c = peek_token();
  if (c == ']') {
    bump();
    return false;
  }
  if (c == ',') {
    bump();
    if (peek_token() == ']') return std::unexpected(error_ahead("trailing comma"));
    return true;
  }
  if (c < 0) return std::unexpected(error_ahead("EOF while parsing a list"));
  return std::unexpected(error_ahead("expected `,` or `]`"));
}

// The object's counterpart of next_element: true leaves the cursor on the next key's opening
// quote, ready for key().
Result<bool> TextCursor::next_entry() {
  int c = peek_token();
  if (c == '}') {
    bump();
    return false;
  }
  if (c == ',') {
    bump();
    int k = peek_token();
    if (k == '"') return true;
    if (k == '}') return std::unexpected(error_ahead("trailing comma"));
    if (k < 0) return std::unexpected(error_ahead("EOF while parsing a value"));
    return std::unexpected(error_ahead("key must be a string"));
  }
  if (c < 0) return std::unexpected(error_ahead("EOF while parsing an object"));
  return std::unexpected(error_ahead("expected `,` or `}`"));
}

// Takes the colon too, so the cursor ends where the value, or white space before it, begins.
Result<std::string> TextCursor::key() {
  int c = peek_token();
  if (c != '"') {
    if (c < 0) return std::unexpected(error_ahead("EOF while parsing an object"));
    return std::unexpected(error_ahead("key must be a string"));
  }
  auto k = string();
  if (!k) return k;
  int colon = peek_token();
  if (colon != ':') return std::unexpected(error_ahead(colon < 0 ? "EOF while parsing an object" : "expected `:`"));
  bump();
  return k;
}

// Keeps the open containers in a vector instead of recursing, so nesting costs no call frames and
// does not draw on remaining_depth_. For [1,{"a":2}] the stack grows to array, object; after the 2
// both closing brackets pop it empty and the value is done.
Status TextCursor::skip_value() {
  std::vector<bool> open;  // true: an object, false: an array
  for (;;) {
    // A value is due.
    int c = peek_token();
    bool done_value = true;
    switch (c) {
      case -1: return std::unexpected(error_ahead("EOF while parsing a value"));
      case '[':
        bump();
        // An empty container is complete at once and is never pushed, since next_element and
        // next_entry expect a part before them.
        if (peek_token() == ']') {
          bump();
        } else if (at_end()) {
          return std::unexpected(error_ahead("EOF while parsing a list"));
        } else {
          open.push_back(false);
          done_value = false;
        }
        break;
      case '{':
        bump();
        if (peek_token() == '}') {
          bump();
        } else {
          open.push_back(true);
          // The first key is read here; later keys are read after next_entry below.
          if (auto k = key(); !k) return std::unexpected(k.error());
          done_value = false;
        }
        break;
      case '"':
        if (auto st = skip_string(); !st) return st;
        break;
      case 't':
        if (auto st = ident("true"); !st) return st;
        break;
      case 'f':
        if (auto st = ident("false"); !st) return st;
        break;
      case 'n':
        if (auto st = ident("null"); !st) return st;
        break;
      default:
        if (c == '-' || is_digit(c)) {
          // The full number rule, range included: a skipped value is refused where parse refuses it.
          if (auto n = number(); !n) return std::unexpected(n.error());
        } else {
          return std::unexpected(error_ahead("expected value"));
        }
    }
    if (!done_value) continue;
    // After a value: close containers until one has a further element.
    for (;;) {
      if (open.empty()) return {};
      if (open.back()) {
        auto more = next_entry();
        if (!more) return std::unexpected(more.error());
        if (*more) {
          if (auto k = key(); !k) return std::unexpected(k.error());
          break;
        }
      } else {
        auto more = next_element();
        if (!more) return std::unexpected(more.error());
        if (*more) break;
      }
      // The container just closed was itself a part of the one around it, so the loop asks that
      // one for more.
      open.pop_back();
    }
  }
}

}  // namespace nuvex::json
