#pragma once

#include <string>

// The version this program runs as: what the updates compare, record and show.
namespace nuvex::app::update {

// The package version ("1.0.9"), or in a test-bridge run the one `--app-version V` gave.
std::string running_version();

// Test-bridge builds only (`--app-version V`): run as V, so a test's copy of this build can play
// an older or newer release. Defined only where VANDU_TEST_BRIDGE is.
void set_test_running_version(std::string version);

}  // namespace nuvex::app::update
