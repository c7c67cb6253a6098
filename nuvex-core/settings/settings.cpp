/*
 * Reads, writes and patches the settings document through the JSON codec. apply_patch writes the
 * document to a tree, merges the patch, reads the result back and replaces the document only if
 * that succeeds. from_text_keeping_readable builds on this by applying a damaged document one leaf
 * at a time to the defaults.
 */
#include "nuvex-core/settings/settings.hpp"

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-core/settings/detail/download_dir_scope.hpp"
#include "nuvex-core/settings/merge_json.hpp"
#include "nuvex-core/settings/patch_paths.hpp"

namespace nuvex::core::settings {

Settings Settings::defaults(const DownloadDirSource& source) {
  Settings s;
  s.downloads = Downloads::defaults(source);
  return s;
}

Settings Settings::scoped_defaults() { return defaults(nullptr); }

json::Result<Settings> Settings::from_text(std::string_view text, const DownloadDirSource& source) {
  // Has to outlive the read: the codec obtains defaults through scoped_defaults, which has no
  // parameter for the source.
  detail::DownloadDirScope scope(source);
  return json::read_text<Settings>(text);
}

json::Result<Settings> Settings::from_text_keeping_readable(std::string_view text, const DownloadDirSource& source,
                                                            std::vector<std::string>& defaulted) {
  auto whole = from_text(text, source);
  if (whole) return whole;
  auto tree = json::parse(text);
  // Without an object there are no leaves to rescue, so the first read's error is returned.
  if (!tree || !tree->is_object()) return whole;
  Settings kept = defaults(source);
  for (const std::string& path : patch_leaf_paths(*tree)) {
    // A refused leaf leaves `kept` as it was, so its default stands and later leaves still apply.
    // {"general":{"pulse":"x","notifications":false}} gives pulse true, notifications false and
    // "general.pulse" in `defaulted`.
    if (!kept.apply_patch(patch_with_only(*tree, path), source)) defaulted.push_back(path);
  }
  return kept;
}

json::Result<Settings> Settings::deserialize(const json::Value& tree, const DownloadDirSource& source) {
  detail::DownloadDirScope scope(source);
  return json::read_value<Settings>(tree);
}

json::Result<json::Value> Settings::to_value() const { return json::write_value(*this); }

json::Result<std::string> Settings::serialize_compact() const { return json::write_text(*this); }

json::Result<std::string> Settings::serialize_pretty() const { return json::write_pretty_text(*this); }

json::Status Settings::apply_patch(const json::Value& patch, const DownloadDirSource& source,
                                   std::vector<std::string>* unknown_keys) {
  auto tree = to_value();
  if (!tree) return std::unexpected(tree.error());
  // Copied before the merge, because the search for the refused key tries each leaf against the
  // unpatched document.
  const json::Value before = *tree;
  merge_json(*tree, patch);
  auto merged = deserialize(*tree, source);
  if (!merged) {
    // Name the key whose value was refused: the first leaf of the patch that fails alone.
    json::Error error = merged.error();
    for (const std::string& path : patch_leaf_paths(patch)) {
      json::Value one = before;
      merge_json(one, patch_with_only(patch, path));
      if (auto alone = deserialize(one, source); !alone) {
        error.reason = path + ": " + alone.error().reason;
        break;
      }
    }
    return std::unexpected(std::move(error));
  }
  if (unknown_keys) {
    auto kept = merged->to_value();
    // Keys that reading passed over are absent from the rewritten tree: {"general":{"foo":1}}
    // reports "general.foo".
    if (kept) *unknown_keys = dropped_patch_keys(patch, *kept);
  }
  *this = std::move(*merged);
  return {};
}

}  // namespace nuvex::core::settings
