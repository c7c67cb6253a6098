#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace nuvex::app::update::testing {

// One manifest object's text for the Linux package `file`; `extra` is added inside the object
// (",\"notes\":\"n\"").
std::string manifest(const std::string& version, const std::string& file, const std::string& extra = "",
                     const std::string& url_prefix = "https://downloads.example/vandu/");

// Writes `name` into the feed folder (replacing it).
void put(const std::filesystem::path& folder, const std::string& name, const std::string& text);

}  // namespace nuvex::app::update::testing
