#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "nuvex-base/json/record.hpp"

// The bounds of the numeric settings, one row each. A row holds two kinds of bound: what the
// settings sheet sends (`sheet`, which the section's field list carries and the pages read from
// the generated tables), and what the engine configuration makes of a stored value (`engine`;
// none for a setting the engine configuration does not read). The document itself takes any
// value of the field's width: a value outside the sheet's range (an imported or hand-edited
// file) is held as read and brought into the engine's range where it is used.
//
// The two differ on purpose for the connections: the sheet sends up to 64, the engine runs at
// most 32.
namespace nuvex::core::settings::bounds {

// The units of the sheet's inputs, as the pages' tables name them.
inline constexpr std::string_view kUnitCount = "count";
inline constexpr std::string_view kUnitSeconds = "seconds";
inline constexpr std::string_view kUnitKibibytes = "kibibytes";
inline constexpr std::string_view kUnitBytesPerSecond = "bytesPerSecond";
inline constexpr std::array kSettingUnits = {kUnitCount, kUnitSeconds, kUnitKibibytes, kUnitBytesPerSecond};

// A stored value brought into [least, most]; with `zero_is_off`, 0 is kept as "off" (no cap)
// and only other values are brought in.
struct EngineClamp {
  std::uint64_t least = 0;
  std::uint64_t most = json::FieldBounds::kNoMost;
  bool zero_is_off = false;

  // The value the engine runs with; none for an off value.
  constexpr std::optional<std::uint64_t> apply(std::uint64_t stored) const {
    if (zero_is_off && stored == 0) return std::nullopt;
    return stored < least ? least : (stored > most ? most : stored);
  }
  bool operator==(const EngineClamp&) const = default;
};

struct SettingBound {
  std::string_view section;  // the document's key of the section ("downloads")
  std::string_view key;      // the field's key in its section ("maxConnections")
  json::FieldBounds sheet;
  std::optional<EngineClamp> engine;
};

// downloads
inline constexpr SettingBound kMaxConnections{
    "downloads", "maxConnections", {.min = 1, .max = 64, .unit = kUnitCount}, EngineClamp{.least = 1, .most = 32}};
inline constexpr SettingBound kDefaultConnections{
    "downloads",
    "defaultConnections",
    {.min = 1, .max = kMaxConnections.sheet.max, .unit = kUnitCount, .up_to = kMaxConnections.key},
    kMaxConnections.engine};
inline constexpr SettingBound kMaxRetries{
    "downloads", "maxRetries", {.min = 0, .max = 999, .unit = kUnitCount}, EngineClamp{.least = 1}};
inline constexpr SettingBound kMaxSimultaneous{
    "downloads", "maxSimultaneous", {.min = 0, .max = 50, .unit = kUnitCount}, std::nullopt};  // 0: no limit
// Typed as a size per second; an empty field sends 0.
inline constexpr SettingBound kSpeedLimit{"downloads", "speedLimit", {.min = 0, .unit = kUnitBytesPerSecond},
                                          std::nullopt};

// connection
inline constexpr SettingBound kConnectTimeoutSecs{
    "connection", "connectTimeoutSecs", {.min = 1, .max = 300, .unit = kUnitSeconds}, EngineClamp{.least = 3}};
inline constexpr SettingBound kReadTimeoutSecs{
    "connection", "readTimeoutSecs", {.min = 1, .max = 600, .unit = kUnitSeconds}, EngineClamp{.least = 5}};
// 0 turns the per-server cap off.
inline constexpr SettingBound kMaxConnectionsPerHost{"connection", "maxConnectionsPerHost",
                                                     {.min = 0, .max = 64, .unit = kUnitCount},
                                                     EngineClamp{.least = 1, .most = 65'535, .zero_is_off = true}};

// capture
inline constexpr SettingBound kCaptureMinSizeKb{
    "capture", "minSizeKb", {.min = 0, .max = 10'000'000, .unit = kUnitKibibytes}, std::nullopt};
inline constexpr SettingBound kVideoMinDurationSecs{
    "capture", "videoMinDurationSecs", {.min = 0, .max = 36'000, .unit = kUnitSeconds}, std::nullopt};

// grabber
inline constexpr SettingBound kGrabberDefaultDepth{
    "grabber", "defaultDepth", {.min = 0, .max = 10, .unit = kUnitCount}, std::nullopt};
inline constexpr SettingBound kGrabberMaxPages{
    "grabber", "maxPages", {.min = 1, .max = 100'000, .unit = kUnitCount}, std::nullopt};
inline constexpr SettingBound kGrabberConcurrentRequests{
    "grabber", "concurrentRequests", {.min = 1, .max = 32, .unit = kUnitCount}, std::nullopt};

// Every row, in the order the pages' tables list them.
inline constexpr std::array kSettingBounds = {
    kDefaultConnections, kMaxConnections,       kMaxRetries,       kMaxSimultaneous,      kSpeedLimit,
    kConnectTimeoutSecs, kReadTimeoutSecs,      kMaxConnectionsPerHost, kCaptureMinSizeKb, kVideoMinDurationSecs,
    kGrabberDefaultDepth, kGrabberMaxPages,     kGrabberConcurrentRequests,
};

// A field of a section's field list under the row's key, carrying the row's sheet bounds.
template <typename T, typename M>
constexpr auto bounded_field(const SettingBound& row, M T::*member) {
  return json::field(row.key, member).bounded(row.sheet);
}

}  // namespace nuvex::core::settings::bounds
