#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/url/url_record.hpp"
#include "nuvex-base/url/host.hpp"
#include "nuvex-base/url/parse_error.hpp"

namespace nuvex::url {

// A URL parsed by the URL Standard's basic URL parser. The getters give the parts as the
// standard's URL interface shows them ("https:", "example.com:8080", "?q", ...); `href` is the
// serialization, which is what gets stored and compared.
class Url {
 public:
  // Parses `input` as an absolute URL or, with a base, resolves it against the base.
  static std::expected<Url, ParseError> parse(std::string_view input);
  static std::expected<Url, ParseError> parse(std::string_view input, const Url& base);
  // Parses the base first; a base that does not parse fails with its own reason.
  static std::expected<Url, ParseError> parse(std::string_view input, std::string_view base);

  std::string href() const { return serialize(record_); }
  // The serialization without "#" and the fragment.
  std::string href_without_fragment() const { return serialize(record_, true); }
  // "https://example.com:8080" for http(s), ws(s) and ftp, the inner URL's origin for a blob URL
  // holding an http(s) URL, "null" for every other URL.
  std::string origin() const;

  const std::string& scheme() const { return record_.scheme; }
  std::string protocol() const { return record_.scheme + ":"; }
  const std::string& username() const { return record_.username; }
  const std::string& password() const { return record_.password; }
  // Host and port ("example.com:8080"); empty without a host.
  std::string host() const;
  // The serialized host alone; IPv6 in brackets; empty without a host.
  std::string hostname() const;
  // The port in decimal; empty when it is absent or the scheme's default.
  std::string port() const;
  std::string pathname() const { return serialize_path(record_); }
  // "?" and the query; empty when the query is absent or empty.
  std::string search() const;
  // "#" and the fragment; empty when the fragment is absent or empty.
  std::string hash() const;

  const std::optional<Host>& host_record() const { return record_.host; }
  std::optional<std::uint16_t> port_number() const { return record_.port; }
  // The port, or the scheme's default when absent (none for schemes without one).
  std::optional<std::uint16_t> port_or_default() const;
  // The segments of a hierarchical path; empty for an opaque path ("mailto:x"), see pathname().
  const std::vector<std::string>& path_segments() const { return record_.path; }
  const std::optional<std::string>& query() const { return record_.query; }
  const std::optional<std::string>& fragment() const { return record_.fragment; }
  bool is_special() const { return record_.is_special(); }
  bool has_opaque_path() const { return record_.has_opaque_path; }
  bool includes_credentials() const { return record_.includes_credentials(); }

  // The setters of the standard's URL interface. A value they cannot take leaves the URL as the
  // standard says (unchanged in nearly every case); only set_href reports why.
  std::expected<void, ParseError> set_href(std::string_view value);
  void set_protocol(std::string_view value);
  void set_username(std::string_view value);
  void set_password(std::string_view value);
  void set_host(std::string_view value);
  void set_hostname(std::string_view value);
  void set_port(std::string_view value);
  void set_pathname(std::string_view value);
  void set_search(std::string_view value);
  void set_hash(std::string_view value);

  bool operator==(const Url& other) const { return href() == other.href(); }

 private:
  explicit Url(UrlRecord record) : record_(std::move(record)) {}

  UrlRecord record_;
};

}  // namespace nuvex::url
