/*
 * Turns the text of command line options into engine records and answers bad text with an
 * EngineError. build_request fills a request field by field and stops at the first bad one, in the
 * order conflict policy, speed limit, checksum; the limit goes through parse_rate. parse_proxy
 * stands apart, since its result is not part of the request.
 */
#include "tools/vandu-fetch/options.hpp"

#include <fmt/format.h>

#include <charconv>

namespace nuvex::tools::fetch {

using engine::records::EngineError;
namespace records = engine::records;

// Digits are read from the front, and the rest must be exactly one known unit: "500k" splits into
// 500 and "k" and gives 500000, "2Mi" gives 2097152. "1.5M" is refused because ".5M" is no unit,
// and so is a small "m".
std::expected<std::uint64_t, EngineError> parse_rate(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  const std::string_view unit(end, static_cast<std::size_t>(text.data() + text.size() - end));
  // Stays 0 when no unit matches, which marks the text as bad below.
  std::uint64_t factor = 0;
  if (unit.empty()) factor = 1;
  if (unit == "k" || unit == "K") factor = 1000;
  if (unit == "M") factor = 1000 * 1000;
  if (unit == "G") factor = 1000 * 1000 * 1000;
  if (unit == "Ki") factor = 1024;
  if (unit == "Mi") factor = 1024 * 1024;
  if (unit == "Gi") factor = 1024 * 1024 * 1024;
  // The test for a zero factor must stand before the division. The last test catches overflow
  // before multiplying: 18446744073709552 with "k" is one above UINT64_MAX / 1000 and is refused.
  if (ec != std::errc{} || end == text.data() || factor == 0 || value > UINT64_MAX / factor) {
    return std::unexpected(EngineError::unsupported(fmt::format("not a speed limit: {}", text)));
  }
  return value * factor;
}

std::expected<records::ProxyConfig, EngineError> parse_proxy(std::string_view text) {
  records::ProxyConfig config;
  if (text == "none") {
    config.value = records::ProxyConfig::None{};
  } else if (text == "system") {
    config.value = records::ProxyConfig::System{};
  } else if (text.starts_with("http://") || text.starts_with("https://")) {
    // Only the prefix is looked at, in lower case; the address is kept as typed, scheme included.
    config.value = records::ProxyConfig::Http{std::string(text), std::nullopt, std::nullopt};
  } else if (text.starts_with("socks5://")) {
    config.value = records::ProxyConfig::Socks5{std::string(text), std::nullopt, std::nullopt};
  } else {
    return std::unexpected(EngineError::invalid_url(fmt::format("proxy: {}", text)));
  }
  return config;
}

std::expected<records::DownloadRequest, EngineError> build_request(std::string url, const std::string& dir,
                                                                   const std::string& name, std::string_view limit,
                                                                   std::string_view checksum,
                                                                   std::string_view conflict, bool server_time) {
  records::DownloadRequest request;
  request.url = std::move(url);
  request.destination.dir = dir;
  // An empty name leaves the field unset, so the request carries no name of its own.
  if (!name.empty()) request.destination.file_name = name;
  if (conflict == "rename") {
    request.destination.conflict = records::ConflictPolicy::Rename;
  } else if (conflict == "overwrite") {
    request.destination.conflict = records::ConflictPolicy::Overwrite;
  } else if (conflict == "fail") {
    request.destination.conflict = records::ConflictPolicy::Fail;
  } else {
    return std::unexpected(EngineError::unsupported(fmt::format("conflict policy {}", conflict)));
  }
  auto rate = parse_rate(limit);
  if (!rate) return std::unexpected(rate.error());
  request.speed_limit = *rate;
  if (!checksum.empty()) {
    // "sha256:abcd" splits at 6 into the algorithm and the digest. Without a colon the whole text
    // is taken as the algorithm, so a bare "md5" gets past the name test and is refused after it.
    const auto colon = checksum.find(':');
    const std::string_view algo = checksum.substr(0, colon);
    records::ExpectedChecksum want;
    if (algo == "md5") {
      want.algo = records::ChecksumAlgo::Md5;
    } else if (algo == "sha1") {
      want.algo = records::ChecksumAlgo::Sha1;
    } else if (algo == "sha256") {
      want.algo = records::ChecksumAlgo::Sha256;
    } else {
      return std::unexpected(EngineError::unsupported(fmt::format("checksum {}", checksum)));
    }
    // Must come before the digest is cut out: npos + 1 wraps to 0 and would take the whole text as
    // the digest.
    if (colon == std::string_view::npos) return std::unexpected(EngineError::unsupported("checksum without digest"));
    want.hex = std::string(checksum.substr(colon + 1));
    request.checksum = want;
  }
  request.use_server_timestamp = server_time;
  return request;
}

}  // namespace nuvex::tools::fetch
