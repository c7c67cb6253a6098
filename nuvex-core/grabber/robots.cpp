#include "nuvex-core/grabber/robots.hpp"

#include <optional>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/http_token.hpp"

namespace nuvex::core::grabber {
namespace {

// Whether the pattern matches the start of the path ("*" any run, a final "$" the end).
bool matches(std::string_view pattern, std::string_view path) {
  const bool anchored = !pattern.empty() && pattern.back() == '$';
  if (anchored) pattern.remove_suffix(1);
  // Positions in the path the pattern read so far can end at; the classic wildcard walk.
  std::size_t p = 0, s = 0;
  std::optional<std::size_t> star_p, star_s;
  while (true) {
    if (p == pattern.size()) {
      if (!anchored || s == path.size()) return true;
    } else if (pattern[p] == '*') {
      star_p = p++;
      star_s = s;
      continue;
    } else if (s < path.size() && pattern[p] == path[s]) {
      ++p;
      ++s;
      continue;
    }
    if (!star_p || *star_s >= path.size()) return false;
    p = *star_p + 1;
    s = ++*star_s;
  }
}

}  // namespace

RobotsRules RobotsRules::parse(std::string_view text) {
  RobotsRules out;
  bool in_agents = false;  // the last lines read were user-agent lines
  bool group_applies = false;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    from = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string key = text::ascii_lower(text::trim_http_blanks(line.substr(0, colon)));
    const std::string_view value = text::trim_http_blanks(line.substr(colon + 1));
    if (key == "user-agent") {
      if (!in_agents) group_applies = false;
      in_agents = true;
      if (value == "*") group_applies = true;
    } else if (key == "allow" || key == "disallow") {
      in_agents = false;
      if (group_applies && !value.empty()) out.rules_.push_back(Rule{key == "allow", std::string(value)});
    } else {
      in_agents = false;  // other records (sitemap, crawl-delay) end nothing but a run of agents
    }
    if (end == text.size()) break;
  }
  return out;
}

bool RobotsRules::allows(std::string_view path_and_query) const {
  if (path_and_query == "/robots.txt") return true;
  std::size_t best = 0;
  bool allowed = true;
  bool found = false;
  for (const Rule& rule : rules_) {
    if (!matches(rule.pattern, path_and_query)) continue;
    const std::size_t length = rule.pattern.size();
    if (!found || length > best || (length == best && rule.allow)) {
      best = length;
      allowed = rule.allow;
      found = true;
    }
  }
  return allowed;
}

}  // namespace nuvex::core::grabber
