#pragma once

#include <cstdint>
#include <filesystem>
#include <type_traits>

#include "nuvex-base/json/enumeration.hpp"
#include "nuvex-base/json/record.hpp"
#include "nuvex-core/settings/bounds.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"

namespace nuvex::core::settings {

enum class ConflictAction { ask, rename, overwrite };
constexpr auto json_enum(std::type_identity<ConflictAction>) {
  return json::enumeration<ConflictAction>(
      "ConflictAction",
      {{ConflictAction::ask, "ask"}, {ConflictAction::rename, "rename"}, {ConflictAction::overwrite, "overwrite"}});
}

// Where files go and how each download runs. Values are held as read; the parts that use them
// bring them into their own bounds.
struct Downloads {
  std::filesystem::path default_dir;  // the default comes from a DownloadDirSource
  bool use_category_folders = true;
  std::uint8_t default_connections = 8;
  std::uint8_t max_connections = 32;
  ConflictAction conflict = ConflictAction::ask;
  std::uint32_t max_retries = 20;
  std::uint32_t max_simultaneous = 0;     // 0: no limit
  std::uint64_t speed_limit = 5242880;    // bytes per second, while the limiter is on
  bool speed_limiter_enabled = false;
  bool verify_checksums = true;
  bool auto_start = true;
  bool use_server_timestamp = false;

  // The default section, its folder asked of `source` (an empty source: as scoped_defaults).
  static Downloads defaults(const DownloadDirSource& source);
  // The default section for the codec: its folder from the reading operation's source.
  static Downloads scoped_defaults();

  friend bool operator==(const Downloads&, const Downloads&) = default;
};

constexpr auto json_record(std::type_identity<Downloads>) {
  using bounds::bounded_field;
  using json::field;
  using D = Downloads;
  return json::record<D>("Downloads", field("defaultDir", &D::default_dir),
                         field("useCategoryFolders", &D::use_category_folders),
                         bounded_field(bounds::kDefaultConnections, &D::default_connections),
                         bounded_field(bounds::kMaxConnections, &D::max_connections), field("conflict", &D::conflict),
                         bounded_field(bounds::kMaxRetries, &D::max_retries),
                         bounded_field(bounds::kMaxSimultaneous, &D::max_simultaneous),
                         bounded_field(bounds::kSpeedLimit, &D::speed_limit),
                         field("speedLimiterEnabled", &D::speed_limiter_enabled),
                         field("verifyChecksums", &D::verify_checksums), field("autoStart", &D::auto_start),
                         field("useServerTimestamp", &D::use_server_timestamp))
      .defaulted_by(&Downloads::scoped_defaults);
}

}  // namespace nuvex::core::settings
