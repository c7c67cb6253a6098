#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nuvex::core::grabber {

// The rules a site's /robots.txt gives every crawler (the groups for user agent "*"), read as
// RFC 9309 says: the longest matching allow or disallow rule decides, allow winning a tie;
// "*" in a rule matches any run of characters and a final "$" the end of the path.
class RobotsRules {
 public:
  // Everything allowed: no robots.txt, or one that could not be read.
  RobotsRules() = default;
  static RobotsRules parse(std::string_view text);

  // Whether a crawler may fetch the path with its query ("/a/b?c"); /robots.txt always.
  bool allows(std::string_view path_and_query) const;

 private:
  struct Rule {
    bool allow = false;
    std::string pattern;
  };
  std::vector<Rule> rules_;
};

}  // namespace nuvex::core::grabber
