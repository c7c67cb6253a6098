#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nuvex-core/manager/core/core.hpp"
#include "support/core_fixture.hpp"

namespace nuvex::core::manager::core::testing {

// An HTTP item for the address, stored as an add path stores it (request from the address and
// the folder, no file name yet).
store::DownloadItem http_item(std::string id, const std::string& url, const std::filesystem::path& dir);

// Settings with the changes made by `edit`, stored in the home's database before its Core starts.
void store_settings(const CoreHome& home, const std::function<void(settings::Settings&)>& edit);

// Pauses the items and waits (10 s at most) until none has a running job, so no job outlives
// the test's servers and folders.
bool settle(Core& core, const std::vector<std::string>& ids);

}  // namespace nuvex::core::manager::core::testing
