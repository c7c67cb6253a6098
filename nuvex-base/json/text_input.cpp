/*
 * Pulls a record's tokens straight out of JSON text. The cursor holds the read position and the
 * depth budget, while first_ remembers for each open container whether an item has been asked for
 * yet. A caller opens a container, then calls element() or next_key() before each item until the
 * end is reported, and that last call also closes the container.
 */
#include "nuvex-base/json/text_input.hpp"

#include "nuvex-base/json/detail/tree_parser.hpp"

namespace nuvex::json {

Result<Token> TextInput::peek() {
  int c = cur_.peek_token();
  switch (c) {
    case -1: return std::unexpected(cur_.error_ahead("EOF while parsing a value"));
    case '{': return Token::object;
    case '[': return Token::array;
    case '"': return Token::string;
    case 't':
    case 'f': return Token::boolean;
    case 'n': return Token::null;
    default:
      if (c == '-' || (c >= '0' && c <= '9')) return Token::number;
      return std::unexpected(cur_.error_ahead("expected value"));
  }
}

Status TextInput::null() {
  cur_.peek_token();
  return cur_.ident("null");
}

Result<bool> TextInput::boolean() {
  bool b = cur_.peek_token() == 't';
  if (auto st = cur_.ident(b ? "true" : "false"); !st) return std::unexpected(st.error());
  return b;
}

Result<Number> TextInput::number() {
  cur_.peek_token();
  return cur_.number();
}

Result<std::string> TextInput::string() {
  cur_.peek_token();
  return cur_.string();
}

// Undoes one begin_array() or begin_object(): flag and cursor level go together, so a container
// that has been read gives its level back to the depth budget.
void TextInput::close() {
  first_.pop_back();
  cur_.leave();
}

Status TextInput::begin_array() {
  cur_.peek_token();
  // The level is taken before the flag is pushed, so a refused level leaves first_ unchanged.
  if (auto st = cur_.enter(); !st) return st;
  first_.push_back(true);
  return {};
}

// `[1,2]` gives true, true, false: the first call only looks ahead, the second reads the comma,
// the third reads the bracket and closes the level.
Result<bool> TextInput::element() {
  if (first_.back()) {
    first_.back() = false;
    int c = cur_.peek_token();
    if (c == ']') {
      cur_.bump();
      close();
      return false;
    }
    if (c < 0) return std::unexpected(cur_.error_ahead("EOF while parsing a list"));
    return true;
  }
  auto more = cur_.next_element();
  if (more && !*more) close();
  return more;
}

// For a reader that stops after a fixed number of elements. It must not follow an element() that
// returned false, which has already closed the array.
Status TextInput::end_array() {
  bool more = false;
  if (first_.back()) {
    int c = cur_.peek_token();
    if (c == ']') cur_.bump();
    more = c != ']';
    if (c < 0) return std::unexpected(cur_.error_ahead("EOF while parsing a list"));
  } else {
    // A comma read here means one element too many: after one element of `[1,2]`, the error points
    // at the 2.
    auto m = cur_.next_element();
    if (!m) return std::unexpected(m.error());
    more = *m;
  }
  if (more) return std::unexpected(cur_.error_ahead("trailing characters"));
  close();
  return {};
}

Status TextInput::begin_object() {
  cur_.peek_token();
  if (auto st = cur_.enter(); !st) return st;
  first_.push_back(true);
  return {};
}

Result<std::optional<std::string>> TextInput::next_key() {
  if (first_.back()) {
    first_.back() = false;
    if (cur_.peek_token() == '}') {
      cur_.bump();
      close();
      return std::nullopt;
    }
  } else {
    auto more = cur_.next_entry();
    if (!more) return std::unexpected(more.error());
    if (!*more) {
      close();
      return std::nullopt;
    }
  }
  auto k = cur_.key();
  if (!k) return std::unexpected(k.error());
  return std::optional<std::string>(std::move(*k));
}

Status TextInput::skip() { return cur_.skip_value(); }

Result<Value> TextInput::tree() { return detail::parse_tree(cur_); }

Status TextInput::finish() {
  if (cur_.peek_token() != -1) return std::unexpected(cur_.error_ahead("trailing characters"));
  return {};
}

}  // namespace nuvex::json
