#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/log/level.hpp"

namespace nuvex::log {

// A log filter in directive form: comma-separated directives, each a bare level (the default for
// every target) or `target=level`. A directive names a module path; it covers that target and
// every target below it (`nuvex_engine` covers `nuvex_engine::http`). The longest matching
// directive decides; with none, the bare level (or `error` when there is none) applies.
class Filter {
 public:
  static std::expected<Filter, std::string> parse(std::string_view text);
  // The built-in default filter.
  static Filter default_filter();
  // The filter from NUVEX_LOG, or the default when it is missing or does not parse.
  static Filter from_environment();

  bool enabled(std::string_view target, Level level) const;
  // The most verbose level any directive lets through; events below it are rejected early.
  Level most_verbose() const { return most_verbose_; }

 private:
  struct Directive {
    std::string target;
    Level level;
  };
  std::vector<Directive> directives_;  // longest target first
  Level fallback_ = Level::error;
  Level most_verbose_ = Level::error;
};

}  // namespace nuvex::log
