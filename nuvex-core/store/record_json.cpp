#include "nuvex-core/store/record_json.hpp"

#include "nuvex-core/store/protected_members.hpp"

namespace nuvex::core::store {

json::Status DownloadKindCodec::read(json::Input& in, engine::records::DownloadKind& out) {
  std::string name;
  NUVEX_JSON_TRY(json::Codec<std::string>::read(in, name));
  out = engine::records::DownloadKind::from_str(name);
  return {};
}

json::Status ShownRequestCodec::read(json::Input& in, std::optional<json::Value>& out) {
  return json::Codec<std::optional<json::Value>>::read(in, out);
}

json::Status ShownRequestCodec::write(json::Output& out, const std::optional<json::Value>& v) {
  if (!v) {
    out.null();
    return {};
  }
  json::Value shown = *v;
  remove_request_secrets(shown);
  out.value(shown);
  return {};
}

}  // namespace nuvex::core::store
