#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "nuvex-base/json/record.hpp"
#include "nuvex-core/grabber/scope.hpp"

namespace nuvex::core::grabber {

// Credentials of a site that needs a login: posted to `form_url` with `form_fields` (where the
// values "{username}" and "{password}" stand for the credentials), or HTTP authentication when
// there is no form. Missing keys take these defaults. The password is a secret: never logged.
struct Login {
  std::string username;
  std::string password;
  std::optional<std::string> form_url;
  std::vector<std::pair<std::string, std::string>> form_fields;
  friend bool operator==(const Login&, const Login&) = default;
};

constexpr auto json_record(std::type_identity<Login>) {
  using json::field;
  return json::record<Login>("Login", field("username", &Login::username), field("password", &Login::password),
                             field("formUrl", &Login::form_url), field("formFields", &Login::form_fields))
      .defaulted();
}

// The settings of a site-grabber project; missing keys take these defaults. Empty `user_agent`
// and `cookies` stand for none.
struct GrabberConfig {
  std::string start_url;
  std::uint32_t depth = 2;
  Scope scope = Scope::same_host;
  std::vector<std::string> extensions;  // without the leading dot
  bool include_embedded = false;
  bool files_any_host = true;
  std::uint32_t max_pages = 2000;
  std::uint32_t concurrency = 6;
  std::vector<std::string> exclude{"logout", "signout"};
  bool fetch_sizes = true;
  std::optional<Login> login;
  std::string user_agent;
  std::string cookies;
  friend bool operator==(const GrabberConfig&, const GrabberConfig&) = default;
};

constexpr auto json_record(std::type_identity<GrabberConfig>) {
  using json::field;
  using G = GrabberConfig;
  return json::record<G>("GrabberConfig", field("startUrl", &G::start_url), field("depth", &G::depth),
                         field("scope", &G::scope), field("extensions", &G::extensions),
                         field("includeEmbedded", &G::include_embedded), field("filesAnyHost", &G::files_any_host),
                         field("maxPages", &G::max_pages), field("concurrency", &G::concurrency),
                         field("exclude", &G::exclude), field("fetchSizes", &G::fetch_sizes), field("login", &G::login),
                         field("userAgent", &G::user_agent), field("cookies", &G::cookies))
      .defaulted();
}

}  // namespace nuvex::core::grabber
