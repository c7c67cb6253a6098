#pragma once

#include <map>
#include <string>
#include <vector>
#include <string_view>
#include <type_traits>

#include "nuvex-base/json/error.hpp"
#include "nuvex-base/json/record.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-core/settings/antivirus.hpp"
#include "nuvex-core/settings/appearance.hpp"
#include "nuvex-core/settings/capture.hpp"
#include "nuvex-core/settings/clipboard.hpp"
#include "nuvex-core/settings/connection.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"
#include "nuvex-core/settings/downloads.hpp"
#include "nuvex-core/settings/general.hpp"
#include "nuvex-core/settings/grabber.hpp"
#include "nuvex-core/settings/hugging_face.hpp"
#include "nuvex-core/settings/proxy.hpp"
#include "nuvex-core/settings/sounds.hpp"
#include "nuvex-core/settings/video.hpp"

namespace nuvex::core::settings {

// Every preference of the application as one plain value: twelve sections, the pages' shortcut
// map and three small values. A copy is deep. Reading checks JSON kinds and field widths only;
// every missing key, at any level, takes the default document's value.
struct Settings {
  General general;
  Appearance appearance;
  Downloads downloads;
  Connection connection;
  Proxy proxy;
  Capture capture;
  Sounds sounds;
  Clipboard clipboard;
  Grabber grabber;
  Antivirus antivirus;
  Video video;
  HuggingFace hugging_face;
  std::map<std::string, std::string> shortcuts;  // ascending byte order of the keys
  bool onboarding_done = false;
  std::string preferred_browser;
  std::string last_seen_version;

  // The default document; `defaultDir` is asked of `source` (an empty source: as
  // scoped_defaults). Cannot fail.
  static Settings defaults(const DownloadDirSource& source);

  // Reads JSON text (a stored document, an imported file): a repeated key is refused, only white
  // space may follow. The first error ends the read.
  static json::Result<Settings> from_text(std::string_view text, const DownloadDirSource& source);
  // Reads a stored document field by field: a text that reads whole reads as from_text; in a
  // JSON object that does not, every leaf that reads keeps its value and each one that does not
  // takes its default, its key path put in `defaulted`. A text that is no JSON object is refused.
  static json::Result<Settings> from_text_keeping_readable(std::string_view text, const DownloadDirSource& source,
                                                           std::vector<std::string>& defaulted);
  // Reads a value tree (a merged patch).
  static json::Result<Settings> deserialize(const json::Value& tree, const DownloadDirSource& source);

  // The value tree (objects in key order), the compact text (field order, no white space) and
  // the indented text (two spaces a level, no final line break). Writing fails only for a
  // `defaultDir` that is not valid UTF-8.
  json::Result<json::Value> to_value() const;
  json::Result<std::string> serialize_compact() const;
  json::Result<std::string> serialize_pretty() const;

  // Merges `patch` into this document's value tree (merge_json) and reads the result back. On an
  // error the document is unchanged and the read error is returned, its reason led by the key
  // path of the refused value ("downloads.maxConnections: invalid value: ..."; none when the
  // whole patch is refused). With `unknown_keys`, the paths of the patch's keys that the document
  // does not know (reading passes over them) are put there.
  json::Status apply_patch(const json::Value& patch, const DownloadDirSource& source,
                           std::vector<std::string>* unknown_keys = nullptr);

  // The default document for the codec, its folder from the reading operation's source.
  static Settings scoped_defaults();

  friend bool operator==(const Settings&, const Settings&) = default;
};

constexpr auto json_record(std::type_identity<Settings>) {
  using json::field;
  using S = Settings;
  return json::record<S>("Settings", field("general", &S::general), field("appearance", &S::appearance),
                         field("downloads", &S::downloads), field("connection", &S::connection),
                         field("proxy", &S::proxy), field("capture", &S::capture), field("sounds", &S::sounds),
                         field("clipboard", &S::clipboard), field("grabber", &S::grabber),
                         field("antivirus", &S::antivirus), field("video", &S::video),
                         field("huggingFace", &S::hugging_face), field("shortcuts", &S::shortcuts),
                         field("onboardingDone", &S::onboarding_done),
                         field("preferredBrowser", &S::preferred_browser),
                         field("lastSeenVersion", &S::last_seen_version))
      .defaulted_by(&Settings::scoped_defaults);
}

}  // namespace nuvex::core::settings
