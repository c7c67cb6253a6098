#include "nuvex-base/json/parse.hpp"

#include <fmt/format.h>

#include "nuvex-base/json/text_cursor.hpp"
#include "nuvex-base/json/detail/tree_parser.hpp"

namespace nuvex::json {

Error text_too_long(std::size_t size, std::size_t limit) {
  return Error{fmt::format("JSON text of {} bytes is over the limit of {} bytes", size, limit), std::nullopt};
}

Result<Value> parse(std::string_view text, ParseOptions options) {
  if (options.max_bytes && text.size() > *options.max_bytes) return std::unexpected(text_too_long(text.size(), *options.max_bytes));
  TextCursor cur(text);
  auto v = detail::parse_tree(cur);
  if (!v) return v;
  if (cur.peek_token() != -1) return std::unexpected(cur.error_ahead("trailing characters"));
  return v;
}

}  // namespace nuvex::json
