#pragma once

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <string>
#include <string_view>

namespace nuvex::url::testing {

// A web-platform-tests data file of the shared URL conformance data, read whole (tests that read
// one start with NUVEX_TESTDATA_OR_SKIP, so a missing folder skips them).
nlohmann::json load_wpt_data(std::string_view file_name);

// A short, printable form of a test input for test names and failure output.
std::string printable(std::string_view text, std::size_t limit = 60);

}  // namespace nuvex::url::testing
