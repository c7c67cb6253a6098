/*
 * Turns the bytes of a fetched page into UTF-8. page_text() asks content_type_charset() for the
 * declared charset and converts through ICU's UTF-16 string; a missing, UTF-8 or unknown charset,
 * an oversized body or a failed conversion all end in to_valid_utf8() instead, so the caller gets
 * text in each case.
 */
#include "nuvex-core/grabber/page_text.hpp"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <climits>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/http_token.hpp"
#include "nuvex-base/text/utf8.hpp"

namespace nuvex::core::grabber {
namespace {

bool is_utf8_name(std::string_view charset) {
  const std::string lower = text::ascii_lower(charset);
  return lower == "utf-8" || lower == "utf8";
}

}  // namespace

std::string content_type_charset(std::string_view content_type) {
  std::size_t semicolon = content_type.find(';');
  while (semicolon != std::string_view::npos) {
    std::string_view rest = content_type.substr(semicolon + 1);
    const std::size_t next = rest.find(';');
    std::string_view parameter = text::trim_http_blanks(rest.substr(0, next));
    const std::size_t equals = parameter.find('=');
    // The first charset parameter decides, even when its value is empty.
    if (equals != std::string_view::npos && text::ascii_iequal(text::trim_http_blanks(parameter.substr(0, equals)), "charset")) {
      std::string_view value = text::trim_http_blanks(parameter.substr(equals + 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return std::string(value);
    }
    // `next` counts from just after the current ";": in "text/html; a=b; charset=x" the first is
    // at 9 and `next` is 4, so the second is at 9 + 1 + 4 = 14.
    semicolon = next == std::string_view::npos ? std::string_view::npos : semicolon + 1 + next;
  }
  return {};
}

std::string page_text(std::string_view body, std::string_view content_type) {
  const std::string charset = content_type_charset(content_type);
  // ICU takes the length as a signed 32-bit number, which the cast below relies on.
  if (charset.empty() || is_utf8_name(charset) || body.size() > INT32_MAX) return text::to_valid_utf8(body);
  UErrorCode status = U_ZERO_ERROR;
  // Opened only to learn whether ICU knows the name; the UnicodeString constructor takes the name
  // and does the decoding itself.
  UConverter* converter = ucnv_open(charset.c_str(), &status);
  if (U_FAILURE(status) || converter == nullptr) return text::to_valid_utf8(body);
  ucnv_close(converter);
  const icu::UnicodeString decoded(body.data(), static_cast<std::int32_t>(body.size()), charset.c_str());
  if (decoded.isBogus()) return text::to_valid_utf8(body);
  std::string out;
  decoded.toUTF8String(out);
  return out;
}

}  // namespace nuvex::core::grabber
