/*
 * Holds the scheme rules and writes a UrlRecord back as text. serialize puts the parts in URL
 * order and leaves the path to serialize_path. Parts are copied as stored, so any encoding must be
 * done before they enter the record.
 */
#include "nuvex-base/url/url_record.hpp"

namespace nuvex::url {

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool UrlRecord::is_special() const { return is_special_scheme(scheme); }

bool UrlRecord::cannot_have_credentials_or_port() const {
  return !host || host->kind == HostKind::empty || scheme == "file";
}

std::string serialize_path(const UrlRecord& url) {
  if (url.has_opaque_path) return url.opaque_path;
  std::string out;
  // Each segment gets its own slash: {"a", ""} gives "/a/", and an empty list gives an empty
  // string.
  for (const std::string& segment : url.path) {
    out.push_back('/');
    out += segment;
  }
  return out;
}

std::string serialize(const UrlRecord& url, bool exclude_fragment) {
  std::string out = url.scheme;
  out.push_back(':');
  if (url.host) {
    out += "//";
    if (url.includes_credentials()) {
      out += url.username;
      // The colon appears only with a password; a password without a user name gives ":secret@".
      if (!url.password.empty()) {
        out.push_back(':');
        out += url.password;
      }
      out.push_back('@');
    }
    out += url.host->text;
    if (url.port) {
      out.push_back(':');
      out += std::to_string(*url.port);
    }
  } else if (!url.has_opaque_path && url.path.size() > 1 && url.path.front().empty()) {
    // Without a host, the path {"", "x"} would be written "//x", and a parser would then read x as
    // the host. The "/." in front keeps it a path.
    out += "/.";
  }
  out += serialize_path(url);
  // Tests presence, not content, so an empty query keeps its "?". Url compares by this text, so
  // URLs with and without that "?" differ.
  if (url.query) {
    out.push_back('?');
    out += *url.query;
  }
  if (!exclude_fragment && url.fragment) {
    out.push_back('#');
    out += *url.fragment;
  }
  return out;
}

}  // namespace nuvex::url
