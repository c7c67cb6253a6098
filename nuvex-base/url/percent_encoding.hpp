#pragma once

#include <string>
#include <string_view>

namespace nuvex::url {

// The percent-encode sets of the URL Standard, each a superset of the one before it in this list
// (except special_query, which adds only "'" to query). Bytes above 0x7E are in every set.
enum class EncodeSet {
  c0_control,
  fragment,
  query,
  special_query,
  path,
  userinfo,
  component,
  form_urlencoded,
};

// Whether the byte is percent-encoded under the set.
bool in_encode_set(EncodeSet set, unsigned char byte);

// Appends the UTF-8 text with every byte of the set written as "%XX" (upper-case hex). With
// space_as_plus a space becomes "+" (the form-urlencoded serializer's rule).
void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set, bool space_as_plus = false);
std::string percent_encode(std::string_view text, EncodeSet set);

// Replaces each "%XX" holding two hex digits by its byte; any other "%" stays. The result is bytes,
// not necessarily UTF-8.
std::string percent_decode(std::string_view text);

}  // namespace nuvex::url
