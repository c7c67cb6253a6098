/*
 * Converts between form-encoded text and name-value pairs, keeping their order and duplicates.
 */
#include "nuvex-base/url/form_urlencoded.hpp"

#include "nuvex-base/url/detail/utf8.hpp"
#include "nuvex-base/url/percent_encoding.hpp"

namespace nuvex::url {
namespace {

std::string decode_piece(std::string_view piece) {
  std::string text(piece);
  // "+" is replaced before percent-decoding, so that "%2B" still comes out as a plus sign.
  for (char& c : text)
    if (c == '+') c = ' ';
  return detail::replace_invalid_utf8(percent_decode(text));
}

}  // namespace

NameValueList parse_form_urlencoded(std::string_view input) {
  NameValueList out;
  while (!input.empty()) {
    std::size_t amp = input.find('&');
    // Without a "&", amp is npos and substr takes all the rest.
    std::string_view piece = input.substr(0, amp);
    input = amp == std::string_view::npos ? std::string_view{} : input.substr(amp + 1);
    if (piece.empty()) continue;
    std::size_t eq = piece.find('=');
    std::string_view name = piece.substr(0, eq);
    // "a" and "a=" both give an empty value, while "a=b=c" gives "b=c".
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1);
    out.emplace_back(decode_piece(name), decode_piece(value));
  }
  return out;
}

std::string serialize_form_urlencoded(const NameValueList& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    // Each pair writes at least "=", so empty output means this is the first pair.
    if (!out.empty()) out.push_back('&');
    append_percent_encoded(out, detail::replace_invalid_utf8(name), EncodeSet::form_urlencoded, true);
    out.push_back('=');
    append_percent_encoded(out, detail::replace_invalid_utf8(value), EncodeSet::form_urlencoded, true);
  }
  return out;
}

}  // namespace nuvex::url
