/*
 * Merges a feed's two files into one version-sorted release list and words its entries as offers
 * for the running build. The history file is a bonus that may fail silently, while a fault in the
 * latest release's file ends the whole fetch. The update check relies on the descending order to
 * stop at the first newer release. The full listing keeps older releases too, marked as
 * downgrades.
 */
#include "app/update/update_releases.hpp"

#include <algorithm>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::app::update {

namespace {

std::vector<UpdateManifest> listed_releases(const UpdateFeed& feed, const FeedReadOptions& options) {
  std::vector<UpdateManifest> releases;
  auto bytes = read_feed_file(feed, "releases.json", options);
  if (!bytes) return releases;
  auto value = json::parse(without_bom(*bytes));
  if (!value || !value->is_array()) return releases;
  for (const json::Value& entry : *value->as_array()) {
    if (auto manifest = parse_update_manifest(entry)) releases.push_back(std::move(*manifest));
  }
  return releases;
}

}  // namespace

std::expected<FeedReleases, std::string> fetch_update_releases(const UpdateConfig& config, const FeedReadOptions& options) {
  auto feed = resolve_update_feed(config.channel_feed());
  if (!feed) return std::unexpected(std::move(feed.error()));
  std::vector<UpdateManifest> releases = listed_releases(*feed, options);

  auto latest_bytes = read_feed_file(*feed, "latest.json", options);
  if (!latest_bytes) return std::unexpected(std::move(latest_bytes.error()));
  auto latest_value = json::parse(without_bom(*latest_bytes));
  if (!latest_value) return std::unexpected("latest.json: " + latest_value.error().message());
  auto latest = parse_update_manifest(*latest_value);
  if (!latest) return std::unexpected(std::string(kNoPackageText));
  // On equal versions the entry from releases.json wins and the one from latest.json is dropped.
  // With 1.2.0 and 1.1.0 listed, a latest of 1.2.0 leaves two entries and a latest of 1.3.0 makes
  // three.
  const bool listed = std::ranges::any_of(releases, [&](const UpdateManifest& m) { return m.version == latest->version; });
  if (!listed) releases.push_back(std::move(*latest));

  // The latest release was appended at the end, so the list needs sorting even if releases.json
  // was in order.
  std::ranges::stable_sort(releases, [](const UpdateManifest& a, const UpdateManifest& b) { return a.version > b.version; });
  return FeedReleases{std::move(*feed), std::move(releases)};
}

// A running version that does not parse gives no downgrade mark instead of an error. For a running
// 1.0.9, release 1.0.8 is a downgrade and 1.0.9 itself is not.
records::UpdateInfo update_info_for(const RunningBuild& running, std::string_view channel, const UpdateManifest& manifest) {
  auto own = SemanticVersion::parse(running.version);
  return records::UpdateInfo{.version = manifest.version.text(),
                             .current = running.version,
                             .notes = manifest.notes,
                             .can_install = running.can_install,
                             .channel = std::string(channel),
                             .build = manifest.build,
                             .date = manifest.pub_date,
                             .downgrade = own && manifest.version < *own};
}

std::expected<std::optional<records::UpdateInfo>, std::string> check_update(const UpdateConfig& config,
                                                                            const RunningBuild& running,
                                                                            const FeedReadOptions& options) {
  // A blank feed means there is nothing to check, so it returns before any read and is not an
  // error.
  if (text::trim(config.channel_feed()).empty()) return std::nullopt;
  auto fetched = fetch_update_releases(config, options);
  if (!fetched) return std::unexpected(std::move(fetched.error()));
  auto own = SemanticVersion::parse(running.version);
  if (!own) return std::unexpected(std::move(own.error()));
  for (const UpdateManifest& release : fetched->releases) {
    // With 1.0.9 running and 1.2.0, 1.1.0 and 1.0.9 listed, this returns 1.2.0 and never reaches
    // 1.1.0.
    if (release.version > *own) return update_info_for(running, config.channel, release);
  }
  return std::nullopt;
}

std::expected<std::vector<records::UpdateInfo>, std::string> list_updates(const UpdateConfig& config,
                                                                         const RunningBuild& running,
                                                                         const FeedReadOptions& options) {
  auto fetched = fetch_update_releases(config, options);
  if (!fetched) return std::unexpected(std::move(fetched.error()));
  std::vector<records::UpdateInfo> offers;
  offers.reserve(fetched->releases.size());
  for (const UpdateManifest& release : fetched->releases) offers.push_back(update_info_for(running, config.channel, release));
  return offers;
}

}  // namespace nuvex::app::update
