#pragma once

#include <string>

#include "nuvex-base/json/codec.hpp"

namespace nuvex::engine::records {

// Field codec for a URL kept as a plain string: read like a json::UrlText field (a string that
// parses as an absolute URL, kept as the parser's serialisation; refused with "a string
// representing an URL" or the parser's reason and the quoted input), written as the string.
struct UrlStringCodec {
  static json::Status read(json::Input& in, std::string& out) {
    json::UrlText url;
    NUVEX_JSON_TRY(json::Codec<json::UrlText>::read(in, url));
    out = std::move(url.href);
    return {};
  }
  static json::Status write(json::Output& out, const std::string& v) {
    out.string(v);
    return {};
  }
};

}  // namespace nuvex::engine::records
