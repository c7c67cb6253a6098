/*
 * Decides which URLs a crawl may follow and whether two URLs belong to one site. ScopeCheck works
 * out the start URL's side in its constructor, and allows() compares each candidate with it;
 * in_scope() builds one for a single question. Both the sameDomain scope and same_host() rest on
 * registrable_domain(). allows() may change the domain cache, so one ScopeCheck must not be shared
 * between threads without a lock.
 */
#include "nuvex-core/grabber/site.hpp"

#include <arpa/inet.h>

#include <vector>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/url/registrable_domain.hpp"
#include "nuvex-base/url/url.hpp"

namespace nuvex::core::grabber {
namespace {

bool is_ip_text(std::string_view host) {
  // IPv6 hosts in URLs stand in brackets, which inet_pton() does not accept.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string text(host);
  unsigned char buffer[16];
  return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

// The last two labels, or three behind a second-level "co", "ac", "com", "org", "net", "gov".
std::string label_rule_domain(std::string_view host) {
  std::vector<std::string_view> labels;
  std::size_t from = 0;
  while (true) {
    const std::size_t dot = host.find('.', from);
    labels.push_back(host.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from));
    if (dot == std::string_view::npos) break;
    from = dot + 1;
  }
  std::size_t keep = 2;
  if (labels.size() >= 3) {
    const std::string_view second = labels[labels.size() - 2];
    if (second == "co" || second == "ac" || second == "com" || second == "org" || second == "net" || second == "gov") {
      keep = 3;
    }
  }
  if (labels.size() <= keep) return std::string(host);
  std::string out;
  for (std::size_t i = labels.size() - keep; i < labels.size(); ++i) {
    if (!out.empty()) out += '.';
    out += labels[i];
  }
  return out;
}

}  // namespace

ScopeCheck::ScopeCheck(Scope scope, const url::Url& start) : scope_(scope), start_host_(start.hostname()) {
  if (scope_ == Scope::same_domain && !start_host_.empty()) start_domain_ = registrable_domain(start_host_);
  if (scope_ == Scope::sub_path) {
    // "/docs/a/index.html" gives the prefix "/docs/a/", while "/docs" gives "/" and so admits the
    // whole host.
    const std::string path = start.pathname();
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) path_prefix_ = path.substr(0, slash + 1);
  }
}

// The reference points into domains_ and holds only until a later call empties the full map, so
// use it at once.
const std::string& ScopeCheck::domain_of(const std::string& host) {
  constexpr std::size_t kKeptHosts = 4096;  // a page of links to ever new hosts holds no more
  if (auto found = domains_.find(host); found != domains_.end()) return found->second;
  if (domains_.size() >= kKeptHosts) domains_.clear();
  return domains_.emplace(host, registrable_domain(host)).first->second;
}

bool ScopeCheck::allows(const url::Url& candidate) {
  const std::string host = candidate.hostname();
  if (start_host_.empty() || host.empty()) return false;
  switch (scope_) {
    case Scope::same_host:
      return text::ascii_iequal(start_host_, host);
    case Scope::same_domain:
      return text::ascii_iequal(start_domain_, domain_of(host));
    case Scope::sub_path:
      return text::ascii_iequal(start_host_, host) && candidate.pathname().starts_with(path_prefix_);
    case Scope::any:
      return true;
  }
  return false;
}

bool in_scope(Scope scope, const url::Url& start, const url::Url& candidate) {
  return ScopeCheck(scope, start).allows(candidate);
}

std::string registrable_domain(std::string_view host) {
  if (is_ip_text(host)) return std::string(host);
  if (auto domain = url::registrable_domain_of(host)) return *domain;
  return label_rule_domain(host);
}

bool same_host(const url::Url& a, const url::Url& b) {
  const std::string ha = a.hostname();
  const std::string hb = b.hostname();
  if (ha.empty() || hb.empty()) return false;
  // Equal hosts pass before the tests below, so an IP address or a single label such as
  // "localhost" matches itself but nothing else.
  if (text::ascii_iequal(ha, hb)) return true;
  if (is_ip_text(ha) || is_ip_text(hb)) return false;
  if (ha.find('.') == std::string::npos || hb.find('.') == std::string::npos) return false;
  return text::ascii_iequal(registrable_domain(ha), registrable_domain(hb));
}

}  // namespace nuvex::core::grabber
