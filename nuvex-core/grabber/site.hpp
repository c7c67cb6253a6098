#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "nuvex-core/grabber/scope.hpp"

namespace nuvex::url {
class Url;
}

// Where a crawl may go and where a project's cookies and login may be sent.
namespace nuvex::core::grabber {

// Whether `candidate` lies within the scope of a crawl that started at `start`. Either URL
// without a host is never in scope. sameHost: equal host texts (ASCII case ignored; ports and
// schemes do not count). sameDomain: equal registrable domains. subPath: the same host and a
// candidate path that begins with the start path up to and including its last "/". any: true.
bool in_scope(Scope scope, const url::Url& start, const url::Url& candidate);

// The same test for one crawl's many candidates: the start URL's host, domain and path prefix
// worked out once, and the registrable domains of the last hosts seen kept.
class ScopeCheck {
 public:
  ScopeCheck(Scope scope, const url::Url& start);
  bool allows(const url::Url& candidate);

 private:
  const std::string& domain_of(const std::string& host);

  Scope scope_;
  std::string start_host_;
  std::string start_domain_;
  std::string path_prefix_;
  std::unordered_map<std::string, std::string> domains_;
};

// The part of a host name that one owner registers: the public suffix list's answer (so
// a.github.io and b.github.io are two sites), and for a host the list has no answer for (a
// public suffix itself, a single label) the last two labels, or three when the second-to-last
// is "co", "ac", "com", "org", "net" or "gov". An IP address comes back whole.
std::string registrable_domain(std::string_view host);

// The same-site test: both URLs have hosts and they are equal (ASCII case ignored), or neither
// is an IP address, both hold a "." and their registrable domains are equal.
bool same_host(const url::Url& a, const url::Url& b);

}  // namespace nuvex::core::grabber
