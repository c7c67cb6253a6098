#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nuvex-engine/records/proxy_config.hpp"

namespace nuvex::engine::records {

// Enumerations of a download request, each in declaration order.
enum class HttpMethod : std::uint8_t { Get, Post };
enum class HttpPreference : std::uint8_t { Http1Only, Auto, Http3Experimental };
enum class AuthScheme : std::uint8_t { Auto, Basic, Digest, Ntlm };
enum class ConflictPolicy : std::uint8_t { Rename, Overwrite, Fail };
enum class ChecksumAlgo : std::uint8_t { Md5, Sha1, Sha256 };

struct Credentials {
  std::string username;
  std::string password;
  AuthScheme scheme = AuthScheme::Auto;
  bool operator==(const Credentials&) const = default;
};

struct Destination {
  std::filesystem::path dir;
  std::optional<std::string> file_name;  // absent: the engine chooses the name
  ConflictPolicy conflict = ConflictPolicy::Rename;
  bool operator==(const Destination&) const = default;
};

struct ExpectedChecksum {
  ChecksumAlgo algo = ChecksumAlgo::Md5;
  std::string hex;
  bool operator==(const ExpectedChecksum&) const = default;
};

// Media source handed to the phone relay.
struct RelaySource {
  std::string page_url;   // key "pageUrl"
  std::string format_id;  // key "formatId"
  bool operator==(const RelaySource&) const = default;
};

using HeaderPair = std::pair<std::string, std::string>;

// Everything the engine needs to start one download. Members in key order. URLs are held as the
// serialisation of the URL parser.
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

}  // namespace nuvex::engine::records
