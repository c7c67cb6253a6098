#include "nuvex-engine/relay/mtp/network_outbox_backend.hpp"

#include <map>
#include <optional>
#include <utility>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/url/loopback.hpp"
#include "nuvex-base/url/percent_encoding.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/http/client/http_client.hpp"
#include "nuvex-engine/relay/mtp/usb_records.hpp"

namespace nuvex::engine::relay::mtp {

namespace {

using http::HttpClient;

std::string outbox_address(const std::string& base, std::string_view what, const std::string& object = {}) {
  std::string out = base;
  while (!out.empty() && out.back() == '/') out.pop_back();
  out += what;
  if (!object.empty()) out += url::percent_encode(object, url::EncodeSet::component);
  return out;
}

std::expected<http::HttpResponse, std::string> outbox_get(const HttpClient& client, std::string address) {
  http::HttpRequest request;
  request.url = std::move(address);
  auto response = client.send(std::move(request));
  if (!response) return std::unexpected(http::error_chain_text(response.error()));
  if (response->status() != 200) return std::unexpected("HTTP " + std::to_string(response->status()) + " from the outbox");
  return std::move(*response);
}

// The whole body of a small answer (listings and the device record).
std::expected<std::string, std::string> outbox_text(const HttpClient& client, std::string address) {
  auto response = outbox_get(client, std::move(address));
  if (!response) return std::unexpected(response.error());
  std::string body;
  for (;;) {
    auto piece = response->next_chunk();
    if (!piece) return std::unexpected(http::error_chain_text(piece.error()));
    if (!*piece) return body;
    body += **piece;
  }
}

class NetworkOutboxDevice final : public MtpDevice {
 public:
  NetworkOutboxDevice(std::shared_ptr<const HttpClient> client, std::string base, std::string name)
      : client_(std::move(client)), base_(std::move(base)), name_(std::move(name)) {}

  std::expected<std::vector<std::string>, std::string> children(const std::string& parent) override {
    auto text = outbox_text(*client_, outbox_address(base_, "/children/", parent));
    if (!text) return std::unexpected(text.error());
    auto listing = json::parse(*text);
    if (!listing || !listing->is_array()) return std::unexpected(std::string("the outbox sent a listing that is not a JSON array"));
    std::vector<std::string> ids;
    for (const json::Value& entry : *listing->as_array()) {
      const json::Value* id = entry.find("id");
      if (id == nullptr || !id->is_string()) continue;
      const json::Value* name = entry.find("name");
      const json::Value* size = entry.find("size");
      if (name != nullptr && name->is_string()) {
        known_[*id->as_string()] = ObjectInfo{*name->as_string(), size != nullptr && size->as_u64() ? *size->as_u64() : 0};
      } else {
        known_.erase(*id->as_string());
      }
      ids.push_back(*id->as_string());
    }
    return ids;
  }

  std::optional<ObjectInfo> info(const std::string& object) override {
    if (object == kDeviceObject) {
      if (name_.empty()) return std::nullopt;
      return ObjectInfo{name_, 0};
    }
    auto found = known_.find(object);
    if (found == known_.end()) return std::nullopt;
    return found->second;
  }

  std::expected<void, std::string> read(const std::string& object, const PieceSink& sink) override {
    auto response = outbox_get(*client_, outbox_address(base_, "/object/", object));
    if (!response) return std::unexpected(response.error());
    std::string piece;
    for (;;) {
      auto more = response->next_chunk();
      if (!more) return std::unexpected(usb_read_failed(http::error_chain_text(more.error())));
      if (!*more) break;
      std::string_view got = **more;
      while (!got.empty()) {
        const std::size_t n = std::min(got.size(), kPieceBytes - piece.size());
        piece.append(got.substr(0, n));
        got.remove_prefix(n);
        if (piece.size() == kPieceBytes && !sink(std::exchange(piece, {}))) return {};
      }
    }
    if (!piece.empty()) (void)sink(std::move(piece));
    return {};
  }

  void close() override {}

 private:
  std::shared_ptr<const HttpClient> client_;
  std::string base_;
  std::string name_;
  std::map<std::string, ObjectInfo> known_;  // names and sizes from the latest listings
};

class NetworkOutboxBackend final : public MtpBackend {
 public:
  NetworkOutboxBackend(std::shared_ptr<const HttpClient> client, std::vector<std::string> bases)
      : client_(std::move(client)), bases_(std::move(bases)) {}

  std::expected<std::vector<std::string>, std::string> devices() override {
    std::vector<std::string> attached;
    for (const std::string& base : bases_) {
      if (device_name(base)) attached.push_back(base);
    }
    return attached;
  }

  std::expected<std::unique_ptr<MtpDevice>, std::string> open(const std::string& device) override {
    auto name = device_name(device);
    if (!name) return std::unexpected(name.error());
    return std::make_unique<NetworkOutboxDevice>(client_, device, std::move(*name));
  }

 private:
  std::expected<std::string, std::string> device_name(const std::string& base) const {
    auto text = outbox_text(*client_, outbox_address(base, "/device"));
    if (!text) return std::unexpected(text.error());
    auto record = json::parse(*text);
    if (!record || !record->is_object()) return std::unexpected(std::string("the outbox sent a device record that is not a JSON object"));
    const json::Value* name = record->find("name");
    return name != nullptr && name->is_string() ? *name->as_string() : std::string();
  }

  std::shared_ptr<const HttpClient> client_;
  std::vector<std::string> bases_;
};

}  // namespace

std::expected<std::unique_ptr<MtpBackend>, std::string> make_network_outbox_backend(
    const std::vector<std::string>& addresses, NetworkOutboxOptions options) {
  for (const std::string& address : addresses) {
    auto parsed = url::Url::parse(address);
    if (!parsed || parsed->scheme() != "http" || !parsed->host_record() || !url::is_loopback_host(*parsed->host_record())) {
      return std::unexpected("the phone's outbox must be an http address on this computer (127.0.0.1, ::1 or localhost): " + address);
    }
  }
  http::ClientSettings settings;
  settings.proxy.value = records::ProxyConfig::None{};
  settings.user_agent = "Vandu-relay";
  settings.read_timeout = options.read_timeout;
  settings.connect_timeout = options.read_timeout;
  settings.follow_redirects = false;
  auto client = http::build_http_client(settings);
  if (!client) return std::unexpected("cannot create the outbox client");
  return std::make_unique<NetworkOutboxBackend>(std::make_shared<const HttpClient>(std::move(*client)), addresses);
}

}  // namespace nuvex::engine::relay::mtp
