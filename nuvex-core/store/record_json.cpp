#include "nuvex-core/store/record_json.hpp"

#include <string>
#include <vector>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-core/store/detail/row_helpers.hpp"
#include "nuvex-core/store/protected_members.hpp"

namespace nuvex::core::store {

json::Status DownloadKindCodec::read(json::Input& in, engine::records::DownloadKind& out) {
  std::string name;
  NUVEX_JSON_TRY(json::Codec<std::string>::read(in, name));
  out = engine::records::DownloadKind::from_str(name);
  return {};
}

bool paths_are_utf8(const DownloadItem& item) { return text::is_valid_utf8(item.save_dir.native()); }

void log_left_out(std::string_view record, std::string_view id) {
  log::warn(detail::kStoreTarget, "left a record out of a list: path contains invalid UTF-8 characters",
            {{"record", record}, {"id", id}});
}

json::shape::Shape DownloadKindCodec::shape(json::shape::Catalog& c) {
  using K = engine::records::DownloadKind;
  std::vector<std::string> names;
  for (K k : {K::http, K::ftp, K::hls, K::dash, K::video, K::torrent}) names.emplace_back(k.name());
  static constexpr char kType = 0;
  return json::shape::enumeration_shape(c, "DownloadKind", &kType, names);
}

json::Status ShownRequestCodec::read(json::Input& in, std::optional<json::Value>& out) {
  return json::Codec<std::optional<json::Value>>::read(in, out);
}

json::Status ShownRequestCodec::write(json::Output& out, const std::optional<json::Value>& v) {
  if (!v) {
    out.null();
    return {};
  }
  // Copied only when something must go: most requests carry no secret.
  if (!holds_request_secrets(*v)) {
    out.value(*v);
    return {};
  }
  json::Value shown = *v;
  remove_request_secrets(shown);
  out.value(shown);
  return {};
}

}  // namespace nuvex::core::store
