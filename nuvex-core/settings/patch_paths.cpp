/*
 * Names the parts of a patch by dotted key paths and cuts a patch down to one of them. The
 * recursive walks build their paths with the same helper, so a path listed by patch_leaf_paths can
 * be handed to patch_with_only. Settings::apply_patch relies on that pair to find a refused value,
 * and on dropped_patch_keys to report unknown keys.
 */
#include "nuvex-core/settings/patch_paths.hpp"

#include <optional>
#include <string_view>

namespace nuvex::core::settings {
namespace {

std::string joined(const std::string& prefix, std::string_view key) {
  return prefix.empty() ? std::string(key) : prefix + "." + std::string(key);
}

void collect_leaves(const json::Value& node, const std::string& prefix, std::vector<std::string>& out) {
  const json::Object* object = node.as_object();
  // An empty object counts as a leaf; otherwise it would yield no path, and a {} given where text
  // is expected could not be named in an error.
  if (!object || object->empty()) {
    out.push_back(prefix);
    return;
  }
  for (const auto& [key, value] : *object) collect_leaves(value, joined(prefix, key), out);
}

// The branch of `node` (at `prefix`) that leads to `path` ("a.b.c", as `joined` builds it).
std::optional<json::Value> branch(const json::Value& node, const std::string& prefix, const std::string& path) {
  if (prefix == path) return node;
  const json::Object* object = node.as_object();
  if (!object) return std::nullopt;
  for (const auto& [key, value] : *object) {
    const std::string here = joined(prefix, key);
    // The added dot stops a key that is merely the start of another from matching: for
    // "proxyX.mode", the key "proxy" is tested as "proxy." and passed over.
    if (path == here || path.starts_with(here + ".")) {
      auto inner = branch(value, here, path);
      if (!inner) return std::nullopt;
      // The enclosing objects are rebuilt on the way back, so "proxy.mode" yields
      // {"proxy":{"mode":...}} without the neighbouring keys.
      return json::Value(json::Object{{key, std::move(*inner)}});
    }
  }
  return std::nullopt;
}

void collect_dropped(const json::Value& patch, const json::Value& document, const std::string& prefix,
                     std::vector<std::string>& out) {
  const json::Object* object = patch.as_object();
  const json::Object* kept = document.as_object();
  // Only objects are compared. A known key whose value is text, a number or an array ends the
  // descent and is not reported.
  if (!object || !kept) return;
  for (const auto& [key, value] : *object) {
    const auto found = kept->find(key);
    if (found == kept->end()) {
      // An unknown key is reported once by its own path, without listing what lies beneath it.
      out.push_back(joined(prefix, key));
    } else {
      collect_dropped(value, found->second, joined(prefix, key), out);
    }
  }
}

}  // namespace

std::vector<std::string> patch_leaf_paths(const json::Value& patch) {
  std::vector<std::string> out;
  if (const json::Object* object = patch.as_object()) {
    for (const auto& [key, value] : *object) collect_leaves(value, key, out);
  }
  return out;
}

json::Value patch_with_only(const json::Value& patch, const std::string& path) {
  if (auto found = branch(patch, "", path)) return std::move(*found);
  // A path that leads nowhere gives an empty object, which changes nothing when merged into a
  // document.
  return json::Value(json::Object{});
}

std::vector<std::string> dropped_patch_keys(const json::Value& patch, const json::Value& document) {
  std::vector<std::string> out;
  collect_dropped(patch, document, "", out);
  return out;
}

}  // namespace nuvex::core::settings
