/*
 * Builds Url values from text and reads their parts back. The parse overloads hand the text to
 * detail::parse_record and wrap the resulting record, so a Url exists only for input that parsed.
 * The getters here compute their strings from that record at each call and store nothing.
 */
#include "nuvex-base/url/url.hpp"

#include "nuvex-base/url/detail/basic_parser.hpp"

namespace nuvex::url {

std::expected<Url, ParseError> Url::parse(std::string_view input) {
  auto record = detail::parse_record(input, nullptr);
  if (!record) return std::unexpected(record.error());
  return Url(std::move(*record));
}

std::expected<Url, ParseError> Url::parse(std::string_view input, const Url& base) {
  auto record = detail::parse_record(input, &base.record_);
  if (!record) return std::unexpected(record.error());
  return Url(std::move(*record));
}

std::expected<Url, ParseError> Url::parse(std::string_view input, std::string_view base) {
  auto parsed_base = parse(base);
  if (!parsed_base) return parsed_base;
  return parse(input, *parsed_base);
}

std::string Url::origin() const {
  const std::string& s = record_.scheme;
  if (s == "blob") {
    auto inner = parse(pathname());
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) return inner->origin();
    return "null";
  }
  if (s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp") {
    std::string out = s + "://" + hostname();
    if (record_.port) out += ":" + std::to_string(*record_.port);
    return out;
  }
  return "null";
}

std::string Url::host() const {
  if (!record_.host) return {};
  if (!record_.port) return record_.host->text;
  return record_.host->text + ":" + std::to_string(*record_.port);
}

std::string Url::hostname() const { return record_.host ? record_.host->text : std::string(); }

std::string Url::port() const { return record_.port ? std::to_string(*record_.port) : std::string(); }

std::optional<std::uint16_t> Url::port_or_default() const {
  if (record_.port) return record_.port;
  return default_port(record_.scheme);
}

std::string Url::search() const {
  // An absent and an empty query look the same here; query() tells them apart.
  if (!record_.query || record_.query->empty()) return {};
  return "?" + *record_.query;
}

std::string Url::hash() const {
  if (!record_.fragment || record_.fragment->empty()) return {};
  return "#" + *record_.fragment;
}

}  // namespace nuvex::url
