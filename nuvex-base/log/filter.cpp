#include "nuvex-base/log/filter.hpp"

#include <algorithm>
#include <cstdlib>

#include "nuvex-base/log/targets.hpp"

namespace nuvex::log {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool valid_target(std::string_view t) {
  if (t.empty()) return false;
  return std::ranges::all_of(t, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
           c == '-' || c == '.';
  });
}

bool covers(std::string_view directive, std::string_view target) {
  if (!target.starts_with(directive)) return false;
  return target.size() == directive.size() || target.substr(directive.size()).starts_with("::");
}

}  // namespace

std::expected<Filter, std::string> Filter::parse(std::string_view text) {
  Filter f;
  bool have_fallback = false;
  std::string_view rest = text;
  while (true) {
    auto comma = rest.find(',');
    std::string_view part = trim(rest.substr(0, comma));
    if (!part.empty()) {
      auto eq = part.find('=');
      if (eq == std::string_view::npos) {
        auto level = parse_level(part);
        if (!level) return std::unexpected("invalid log level `" + std::string(part) + "`");
        f.fallback_ = *level;
        have_fallback = true;
      } else {
        std::string_view target = trim(part.substr(0, eq));
        auto level = parse_level(trim(part.substr(eq + 1)));
        if (!valid_target(target)) return std::unexpected("invalid log target `" + std::string(target) + "`");
        if (!level) return std::unexpected("invalid log level in `" + std::string(part) + "`");
        std::erase_if(f.directives_, [&](const Directive& d) { return d.target == target; });
        f.directives_.push_back({std::string(target), *level});
      }
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (!have_fallback && f.directives_.empty()) return std::unexpected("empty log filter");
  std::ranges::stable_sort(f.directives_, [](const Directive& a, const Directive& b) {
    return a.target.size() > b.target.size();
  });
  f.most_verbose_ = f.fallback_;
  for (const auto& d : f.directives_) f.most_verbose_ = std::min(f.most_verbose_, d.level);
  return f;
}

Filter Filter::default_filter() { return *parse(kDefaultFilter); }

Filter Filter::from_environment() {
  const char* value = std::getenv(std::string(kFilterVariable).c_str());
  if (value == nullptr) return default_filter();
  auto parsed = parse(value);
  return parsed ? *parsed : default_filter();
}

bool Filter::enabled(std::string_view target, Level level) const {
  if (level == Level::off) return false;
  for (const auto& d : directives_) {
    if (covers(d.target, target)) return level >= d.level;
  }
  return level >= fallback_;
}

}  // namespace nuvex::log
