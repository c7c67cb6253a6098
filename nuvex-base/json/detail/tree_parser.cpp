/*
 * Builds a value tree by recursive descent, choosing the branch from the next token's first
 * character. Arrays and objects call parse_tree again for their children, all sharing one cursor,
 * and the first error ends the whole parse.
 */
#include "nuvex-base/json/detail/tree_parser.hpp"

namespace nuvex::json::detail {
namespace {

// The visitor passes on whichever alternative the Number holds with its own type, so integers do
// not go through a floating type.
Value from_number(const Number& n) {
  return std::visit([](auto v) { return Value(v); }, n);
}

}  // namespace

Result<Value> parse_tree(TextCursor& cur) {
  int c = cur.peek_token();
  switch (c) {
    case -1: return std::unexpected(cur.error_ahead("EOF while parsing a value"));
    case '[': {
      // Charges the level before any child is read, so the cursor's budget bounds the recursion
      // and with it the stack.
      if (auto st = cur.enter(); !st) return std::unexpected(st.error());
      Array a;
      // An empty list is settled here, because the loop below starts by demanding a value.
      const int first = cur.peek_token();
      if (first == -1) return std::unexpected(cur.error_ahead("EOF while parsing a list"));
      if (first == ']') {
        cur.bump();
      } else {
        for (;;) {
          auto v = parse_tree(cur);
          if (!v) return v;
          a.push_back(std::move(*v));
          auto more = cur.next_element();
          if (!more) return std::unexpected(more.error());
          if (!*more) break;
        }
      }
      // Reached only on success; the error returns skip it because the parse is abandoned as a
      // whole.
      cur.leave();
      return Value(std::move(a));
    }
    case '{': {
      if (auto st = cur.enter(); !st) return std::unexpected(st.error());
      Object o;
      if (cur.peek_token() == '}') {
        cur.bump();
      } else {
        for (;;) {
          auto k = cur.key();
          if (!k) return std::unexpected(k.error());
          auto v = parse_tree(cur);
          if (!v) return v;
          // A repeated key keeps its last value: {"a":1,"a":2} gives a = 2.
          o.insert_or_assign(std::move(*k), std::move(*v));
          auto more = cur.next_entry();
          if (!more) return std::unexpected(more.error());
          if (!*more) break;
        }
      }
      cur.leave();
      return Value(std::move(o));
    }
    case '"': {
      auto s = cur.string();
      if (!s) return std::unexpected(s.error());
      return Value(std::move(*s));
    }
    case 't':
      if (auto st = cur.ident("true"); !st) return std::unexpected(st.error());
      return Value(true);
    case 'f':
      if (auto st = cur.ident("false"); !st) return std::unexpected(st.error());
      return Value(false);
    case 'n':
      if (auto st = cur.ident("null"); !st) return std::unexpected(st.error());
      return Value();
    default:
      if (c == '-' || (c >= '0' && c <= '9')) {
        auto n = cur.number();
        if (!n) return std::unexpected(n.error());
        return from_number(*n);
      }
      // Also catches punctuation where a value should be, such as the comma in [,1].
      return std::unexpected(cur.error_ahead("expected value"));
  }
}

}  // namespace nuvex::json::detail
