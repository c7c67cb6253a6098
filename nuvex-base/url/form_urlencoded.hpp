#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nuvex::url {

using NameValueList = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded parsing: "&"-separated pairs split at the first "=", "+" as a
// space, percent-decoded, ill-formed UTF-8 replaced by U+FFFD. Empty pieces are skipped.
NameValueList parse_form_urlencoded(std::string_view input);

// The serializer: names and values percent-encoded with the form-urlencoded set, spaces as "+".
std::string serialize_form_urlencoded(const NameValueList& pairs);

}  // namespace nuvex::url
