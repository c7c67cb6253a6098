#pragma once

#include <string_view>

// The installer's texts, as the pages show them.
namespace nuvex::app::update {

// What the update installer reports when the running version is the newest.
inline constexpr std::string_view up_to_date_text = "Vandu is up to date.";
inline constexpr std::string_view kSetupUpdatesText = "This installation is updated by running a newer Vandu setup.";
inline constexpr std::string_view kActiveDownloadsPrefix = "ACTIVE_DOWNLOADS:";
inline constexpr std::string_view kNotInFeedText = "That version is no longer in the update feed.";
inline constexpr std::string_view kDownloadFailedPrefix = "Download failed: ";
inline constexpr std::string_view kNotSavedPrefix = "Could not save the update: ";
inline constexpr std::string_view kNotStartedPrefix = "Could not start the installer: ";
// The settlement's message when another version than the target runs: the prefix, the running
// version, the suffix.
inline constexpr std::string_view kUnfinishedPrefix = "The installer didn't finish \u2014 Vandu ";
inline constexpr std::string_view kUnfinishedSuffix = " is still installed and working.";

}  // namespace nuvex::app::update
