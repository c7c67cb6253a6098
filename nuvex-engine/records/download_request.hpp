#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "nuvex-base/json/codec.hpp"
#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/record.hpp"
#include "nuvex-engine/records/proxy_config.hpp"
#include "nuvex-engine/records/url_string.hpp"

namespace nuvex::engine::records {

// Enumerations of a download request, each in declaration order.
enum class HttpMethod : std::uint8_t { Get, Post };
enum class HttpPreference : std::uint8_t { Http1Only, Auto, Http3Experimental };
enum class AuthScheme : std::uint8_t { Auto, Basic, Digest, Ntlm };
enum class ConflictPolicy : std::uint8_t { Rename, Overwrite, Fail };
enum class ChecksumAlgo : std::uint8_t { Md5, Sha1, Sha256 };

constexpr auto json_enum(std::type_identity<HttpMethod>) {
  return json::enumeration<HttpMethod>("HttpMethod", {{HttpMethod::Get, "GET"}, {HttpMethod::Post, "POST"}});
}
constexpr auto json_enum(std::type_identity<HttpPreference>) {
  return json::enumeration<HttpPreference>("HttpPreference", {{HttpPreference::Http1Only, "http1_only"},
                                                              {HttpPreference::Auto, "auto"},
                                                              {HttpPreference::Http3Experimental, "http3_experimental"}});
}
constexpr auto json_enum(std::type_identity<AuthScheme>) {
  return json::enumeration<AuthScheme>("AuthScheme", {{AuthScheme::Auto, "auto"},
                                                      {AuthScheme::Basic, "basic"},
                                                      {AuthScheme::Digest, "digest"},
                                                      {AuthScheme::Ntlm, "ntlm"}});
}
constexpr auto json_enum(std::type_identity<ConflictPolicy>) {
  return json::enumeration<ConflictPolicy>(
      "ConflictPolicy", {{ConflictPolicy::Rename, "rename"}, {ConflictPolicy::Overwrite, "overwrite"}, {ConflictPolicy::Fail, "fail"}});
}
constexpr auto json_enum(std::type_identity<ChecksumAlgo>) {
  return json::enumeration<ChecksumAlgo>(
      "ChecksumAlgo", {{ChecksumAlgo::Md5, "md5"}, {ChecksumAlgo::Sha1, "sha1"}, {ChecksumAlgo::Sha256, "sha256"}});
}

struct Credentials {
  std::string username;
  std::string password;
  AuthScheme scheme = AuthScheme::Auto;
  bool operator==(const Credentials&) const = default;
};
constexpr auto json_record(std::type_identity<Credentials>) {
  using json::field;
  return json::record<Credentials>("Credentials", field("username", &Credentials::username),
                                   field("password", &Credentials::password),
                                   field("scheme", &Credentials::scheme).or_default());
}

struct Destination {
  std::filesystem::path dir;
  std::optional<std::string> file_name;  // absent: the engine chooses the name
  ConflictPolicy conflict = ConflictPolicy::Rename;
  bool operator==(const Destination&) const = default;
};
constexpr auto json_record(std::type_identity<Destination>) {
  using json::field;
  return json::record<Destination>("Destination", field("dir", &Destination::dir),
                                   field("file_name", &Destination::file_name).or_default(),
                                   field("conflict", &Destination::conflict).or_default());
}

struct ExpectedChecksum {
  ChecksumAlgo algo = ChecksumAlgo::Md5;
  std::string hex;
  bool operator==(const ExpectedChecksum&) const = default;
};
constexpr auto json_record(std::type_identity<ExpectedChecksum>) {
  using json::field;
  return json::record<ExpectedChecksum>("ExpectedChecksum", field("algo", &ExpectedChecksum::algo),
                                        field("hex", &ExpectedChecksum::hex));
}

// Media source handed to the phone relay.
struct RelaySource {
  std::string page_url;   // key "pageUrl"
  std::string format_id;  // key "formatId"
  bool operator==(const RelaySource&) const = default;
};
constexpr auto json_record(std::type_identity<RelaySource>) {
  using json::field;
  return json::record<RelaySource>("RelaySource", field("pageUrl", &RelaySource::page_url),
                                   field("formatId", &RelaySource::format_id));
}

using HeaderPair = std::pair<std::string, std::string>;

// Everything the engine needs to start one download. Members in key order. URLs are held as the
// serialisation of the URL parser.
//
// In JSON (the stored `request` value): an object with all 22 snake_case keys, or the array of the
// values in member order. Only "url" and "destination" are required; every other key has its
// default (so an array of 1 to 10 elements is refused naming position 10, "destination"). Read
// from a value tree (json::read_value); stored text is first parsed into a tree.
struct DownloadRequest {
  std::string url;
  std::vector<std::string> mirrors;
  HttpMethod method = HttpMethod::Get;
  std::optional<std::string> body;
  std::vector<HeaderPair> headers;
  std::optional<std::string> cookies;
  std::optional<std::string> referer;
  std::optional<std::string> user_agent;  // absent or empty: the engine's configured user agent
  std::optional<Credentials> auth;
  std::optional<ProxyConfig> proxy;  // absent: the engine's configured proxy
  Destination destination;
  std::uint8_t connections = 0;
  HttpPreference http = HttpPreference::Http1Only;
  std::optional<ExpectedChecksum> checksum;
  std::uint64_t speed_limit = 0;  // bytes per second, 0 = no limit
  std::optional<std::uint32_t> max_retries;
  bool use_server_timestamp = false;
  std::optional<std::uint64_t> max_request_size;
  bool expect_file = false;
  // [start, end) of the remote resource; a window with start not below end is ignored.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> window;
  std::optional<RelaySource> relay_source;
  std::optional<std::string> relay_item;

  bool operator==(const DownloadRequest&) const = default;
};
constexpr auto json_record(std::type_identity<DownloadRequest>) {
  using json::field;
  using R = DownloadRequest;
  return json::record<R>(
      "DownloadRequest", field<UrlStringCodec>("url", &R::url),
      field<json::ListCodec<UrlStringCodec>>("mirrors", &R::mirrors).or_default(), field("method", &R::method).or_default(),
      field("body", &R::body).or_default(), field("headers", &R::headers).or_default(),
      field("cookies", &R::cookies).or_default(), field("referer", &R::referer).or_default(),
      field("user_agent", &R::user_agent).or_default(), field("auth", &R::auth).or_default(),
      field("proxy", &R::proxy).or_default(), field("destination", &R::destination),
      field("connections", &R::connections).or_default(), field("http", &R::http).or_default(),
      field("checksum", &R::checksum).or_default(), field("speed_limit", &R::speed_limit).or_default(),
      field("max_retries", &R::max_retries).or_default(),
      field("use_server_timestamp", &R::use_server_timestamp).or_default(),
      field("max_request_size", &R::max_request_size).or_default(), field("expect_file", &R::expect_file).or_default(),
      field("window", &R::window).or_default(), field("relay_source", &R::relay_source).or_default(),
      field("relay_item", &R::relay_item).or_default());
}

}  // namespace nuvex::engine::records
