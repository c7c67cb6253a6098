#pragma once

#include <expected>
#include <optional>
#include <string_view>

#include "nuvex-base/url/url_record.hpp"
#include "nuvex-base/url/parse_error.hpp"

namespace nuvex::url::detail {

enum class ParserState {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  hostname,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

// Parses a whole input into a new record, resolving against `base` when given.
std::expected<UrlRecord, ParseError> parse_record(std::string_view input, const UrlRecord* base);

// Runs the parser from `state_override` over `input`, changing `url` in place, as the URL
// setters do. A failure may leave parts set before it (for example a host before a bad port).
std::expected<void, ParseError> parse_with_override(std::string_view input, UrlRecord& url,
                                                    ParserState state_override);

}  // namespace nuvex::url::detail
