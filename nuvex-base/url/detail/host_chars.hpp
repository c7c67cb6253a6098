#pragma once

namespace nuvex::url::detail {

constexpr bool is_forbidden_host_code_point(char ch) {
  switch (ch) {
    case '\0': case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

// Forbidden host code points, C0 controls, "%" and DEL. Non-ASCII bytes are not forbidden.
constexpr bool is_forbidden_domain_code_point(char ch) {
  auto c = static_cast<unsigned char>(ch);
  return is_forbidden_host_code_point(ch) || c <= 0x1F || c == '%' || c == 0x7F;
}

}  // namespace nuvex::url::detail
