#include "nuvex-core/hub/hub_link.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-base/url/percent_encoding.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-core/hub/hub_endpoint.hpp"

namespace nuvex::core::hub {

namespace {

// Hub pages that are never an owner (compared exactly).
constexpr std::array<std::string_view, 39> kReservedNames = {
    "api",          "docs",          "spaces",          "models",         "settings",
    "blog",         "pricing",       "organizations",   "collections",    "papers",
    "learn",        "join",          "login",           "logout",         "posts",
    "chat",         "enterprise",    "tasks",           "search",         "new",
    "new-dataset",  "new-space",     "new-collection",  "notifications",  "inference-endpoints",
    "welcome",      "terms-of-service", "privacy",      "changelog",      "hub",
    "oauth",        "billing",       "storage",         "subscribe",      "status",
    "upload",       "inference",     "mcp",             "deploy"};

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The host in ASCII lower case without one leading "www.".
std::string plain_host(const url::Url& address) {
  std::string host = ascii_lower(address.hostname());
  if (host.size() >= 4 && host.starts_with("www.")) host.erase(0, 4);
  return host;
}

bool is_hub_host(const std::string& host, std::string_view endpoint) {
  if (host == kPublicHubHost || host == kPublicHubShortHost || host == kPublicHubMirrorHost) return true;
  auto parsed = url::Url::parse(endpoint);
  return parsed && parsed->host_record() && plain_host(*parsed) == host;
}

std::optional<HubRef> repo_of(std::string_view owner, std::string_view name, RepoKind kind) {
  if (!is_repo_name_part(owner) || !is_repo_name_part(name)) return std::nullopt;
  if (std::find(kReservedNames.begin(), kReservedNames.end(), owner) != kReservedNames.end()) return std::nullopt;
  HubRef ref;
  ref.repo = std::string(owner) + "/" + std::string(name);
  ref.kind = kind;
  return ref;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::optional<HubLink> parse_bare(std::string_view text) {
  std::vector<std::string_view> parts = split(text, '/');
  std::optional<HubRef> ref;
  if (parts.size() == 2 && parts[0] != "datasets") ref = repo_of(parts[0], parts[1], RepoKind::model);
  if (parts.size() == 3 && parts[0] == "datasets") ref = repo_of(parts[1], parts[2], RepoKind::dataset);
  if (!ref) return std::nullopt;
  return RepoLink{std::move(*ref)};
}

// The file page's address with its "blob" segment (the `index`-th non-empty one) as "resolve",
// without query and fragment.
std::string download_address(url::Url address, std::size_t index) {
  std::string path;
  std::size_t seen = 0;
  for (const std::string& segment : address.path_segments()) {
    path += '/';
    if (!segment.empty() && seen++ == index) {
      path += "resolve";
    } else {
      path += segment;
    }
  }
  address.set_pathname(path);
  address.set_search("");
  address.set_hash("");
  return address.href();
}

std::optional<HubLink> parse_link(std::string_view text, std::string_view endpoint) {
  auto address = url::Url::parse(text);
  if (!address || (address->scheme() != "http" && address->scheme() != "https") || !address->host_record()) {
    return std::nullopt;
  }
  if (!is_hub_host(plain_host(*address), endpoint)) return std::nullopt;
  std::vector<std::string> segments;
  for (const std::string& segment : address->path_segments()) {
    if (!segment.empty()) segments.push_back(text::to_valid_utf8(url::percent_decode(segment)));
  }
  RepoKind kind = RepoKind::model;
  std::size_t first = 0;
  if (!segments.empty() && segments[0] == "datasets") {
    kind = RepoKind::dataset;
    first = 1;
  }
  if (segments.size() < first + 2) return std::nullopt;
  auto ref = repo_of(segments[first], segments[first + 1], kind);
  if (!ref) return std::nullopt;
  const std::size_t rest = first + 2;
  const std::size_t more = segments.size() - rest;
  if (more == 0) return RepoLink{std::move(*ref)};
  if (segments[rest] == "resolve") return std::nullopt;
  if (segments[rest] == "blob" && more >= 3) return FileLink{download_address(std::move(*address), rest)};
  if (segments[rest] == "tree" && more >= 2) {
    ref->revision = segments[rest + 1];
    if (more > 2) {
      std::string path;
      for (std::size_t i = rest + 2; i < segments.size(); ++i) path += (path.empty() ? "" : "/") + segments[i];
      ref->path = std::move(path);
    }
  }
  return RepoLink{std::move(*ref)};
}

}  // namespace

bool is_repo_name_part(std::string_view text) {
  if (text.empty() || text.size() > 96 || text.front() == '-' || text.front() == '.') return false;
  if (text.find("..") != std::string_view::npos) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
  });
}

bool is_repo_id(std::string_view id) {
  const std::size_t slash = id.find('/');
  if (slash == std::string_view::npos) return false;
  return repo_of(id.substr(0, slash), id.substr(slash + 1), RepoKind::model).has_value();
}

std::optional<HubLink> parse_hub_link(std::string_view input, std::string_view endpoint) {
  std::string_view trimmed = text::trim(input);
  if (trimmed.find("://") != std::string_view::npos) return parse_link(trimmed, endpoint);
  return parse_bare(trimmed);
}

}  // namespace nuvex::core::hub
