#pragma once

#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "nuvex-native-host/registration/browser_status.hpp"

namespace nuvex::native_host::cli {

// The program: parses the arguments (usage errors: 2), prints help or the version, runs a
// registration command (failure: 1) or host mode (its status).
int host_main(std::span<const std::string> args);

// The rows as one indented JSON array and a line feed.
void print_statuses(std::ostream& out, const std::vector<registration::BrowserStatus>& statuses);

}  // namespace nuvex::native_host::cli
