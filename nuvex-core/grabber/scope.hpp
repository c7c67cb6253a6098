#pragma once

#include <type_traits>

#include "nuvex-base/json/enumeration.hpp"

namespace nuvex::core::grabber {

// Which linked pages a crawl follows: on the start page's host, on the same site, below the
// start page's folder, or anywhere.
enum class Scope { same_host, same_domain, sub_path, any };

constexpr auto json_enum(std::type_identity<Scope>) {
  return json::enumeration<Scope>(
      "Scope", {{Scope::same_host, "sameHost"}, {Scope::same_domain, "sameDomain"}, {Scope::sub_path, "subPath"}, {Scope::any, "any"}});
}

}  // namespace nuvex::core::grabber
