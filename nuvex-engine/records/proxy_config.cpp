#include "nuvex-engine/records/proxy_config.hpp"

#include "nuvex-base/json/tagged_union.hpp"

namespace nuvex::engine::records {
namespace {

// The union as the codec sees it: the variant itself, described by one descriptor.
struct ProxyUnion : ProxyConfig::Variant {
  using ProxyConfig::Variant::Variant;
};

constexpr auto json_union(std::type_identity<ProxyUnion>) {
  using json::record_variant;
  using json::unit_variant;
  return json::internal_union<ProxyUnion>("ProxyConfig", "type", unit_variant<ProxyConfig::None>("none", "None"),
                                          unit_variant<ProxyConfig::System>("system", "System"),
                                          record_variant<ProxyConfig::Http>("http", "Http"),
                                          record_variant<ProxyConfig::Socks5>("socks5", "Socks5"));
}

}  // namespace
}  // namespace nuvex::engine::records

namespace nuvex::json {

using engine::records::ProxyConfig;
using engine::records::ProxyUnion;

Status Codec<ProxyConfig>::read(Input& in, ProxyConfig& out) {
  ProxyUnion u;
  NUVEX_JSON_TRY(Codec<ProxyUnion>::read(in, u));
  out.value = std::move(static_cast<ProxyConfig::Variant&>(u));
  return {};
}

Status Codec<ProxyConfig>::write(Output& out, const ProxyConfig& v) {
  ProxyUnion u;
  static_cast<ProxyConfig::Variant&>(u) = v.value;
  return Codec<ProxyUnion>::write(out, u);
}

}  // namespace nuvex::json
