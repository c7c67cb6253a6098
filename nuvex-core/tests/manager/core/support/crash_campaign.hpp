#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <optional>
#include <string_view>

// What the crash campaigns (a harness killed again and again) share.
namespace nuvex::core::manager::core::testing {

// VANDU_CRASH_SEED when set (a printed seed repeats its run), else a random one.
std::uint64_t crash_seed();
// The count in the variable `name` (0 to 1000), `fallback` when it is unset; none when it is not a count.
std::optional<int> count_from_environment(const char* name, int fallback);
// The items the database counts as completed.
long long completed_count(const std::filesystem::path& db);
// Checks (with gtest) that `dl` holds each file of `digests` (file name to SHA-256) once, whole,
// and nothing else: no other file, no part file, no stream work folder.
void expect_whole_files_only(const std::filesystem::path& dl, const std::map<std::string, std::string>& digests);
// Whether a harness line is a core event of the type.
bool is_event(std::string_view line, std::string_view type);

}  // namespace nuvex::core::manager::core::testing
