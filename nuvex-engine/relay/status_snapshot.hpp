#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-engine/relay/download_report.hpp"

// The relay's status as the pages poll it (`relay_snapshot`), keys in the order written here.
namespace nuvex::engine::relay {

class Relay;

// The phone link as the pages show it.
enum class RelayLink { disconnected, connecting, pairing, paired, ready, downloading, paused, failed };
constexpr auto json_enum(std::type_identity<RelayLink>) {
  return json::enumeration<RelayLink>(
      "RelayLink", {{RelayLink::disconnected, "disconnected"}, {RelayLink::connecting, "connecting"},
                    {RelayLink::pairing, "pairing"}, {RelayLink::paired, "paired"}, {RelayLink::ready, "ready"},
                    {RelayLink::downloading, "downloading"}, {RelayLink::paused, "paused"}, {RelayLink::failed, "failed"}});
}

// The active phone. `os` and `appVersion` are copied as the phone sent them (null when not fresh).
struct RelayDeviceView {
  std::string device_id;
  std::string name;
  json::Value os;
  json::Value app_version;
};
constexpr auto json_record(std::type_identity<RelayDeviceView>) {
  using json::field;
  using D = RelayDeviceView;
  return json::record<D>("RelayDeviceView", field("deviceId", &D::device_id), field("name", &D::name),
                         field("os", &D::os), field("appVersion", &D::app_version));
}

struct RelayAccountView {
  bool signed_in = false;
  std::optional<std::string> email;
};
constexpr auto json_record(std::type_identity<RelayAccountView>) {
  using json::field;
  return json::record<RelayAccountView>("RelayAccountView", field("signedIn", &RelayAccountView::signed_in),
                                        field("email", &RelayAccountView::email));
}

struct RelayCoordinationView {
  bool connected = false;
  std::optional<std::string> error;
  bool phone_online = false;
};
constexpr auto json_record(std::type_identity<RelayCoordinationView>) {
  using json::field;
  using C = RelayCoordinationView;
  return json::record<C>("RelayCoordinationView", field("connected", &C::connected), field("error", &C::error),
                         field("phoneOnline", &C::phone_online));
}

struct RelayUsbView {
  bool connected = false;
  std::optional<std::string> label;
};
constexpr auto json_record(std::type_identity<RelayUsbView>) {
  using json::field;
  return json::record<RelayUsbView>("RelayUsbView", field("connected", &RelayUsbView::connected),
                                    field("label", &RelayUsbView::label));
}

struct RelayPcNetworkView {
  std::optional<std::string> transport;
  std::optional<std::string> gateway;
};
constexpr auto json_record(std::type_identity<RelayPcNetworkView>) {
  using json::field;
  return json::record<RelayPcNetworkView>("RelayPcNetworkView", field("transport", &RelayPcNetworkView::transport),
                                          field("gateway", &RelayPcNetworkView::gateway));
}

// The phone's network while its status is fresh: the values as the phone sent them (null when
// missing) and the codes of what keeps it from relaying.
struct RelayPhoneNetworkView {
  json::Value worker_transport;
  json::Value metered;
  json::Value roaming;
  json::Value signal_level;
  json::Value carrier;
  std::vector<json::Value> not_ready;
};
constexpr auto json_record(std::type_identity<RelayPhoneNetworkView>) {
  using json::field;
  using P = RelayPhoneNetworkView;
  return json::record<P>("RelayPhoneNetworkView", field("workerTransport", &P::worker_transport),
                         field("metered", &P::metered), field("roaming", &P::roaming),
                         field("signalLevel", &P::signal_level), field("operator", &P::carrier),
                         field("notReady", &P::not_ready));
}

struct RelayNetworkView {
  std::string independence = "unknown";
  RelayPcNetworkView pc;
  std::optional<RelayPhoneNetworkView> phone;
  bool same_network_acknowledged = false;
};
constexpr auto json_record(std::type_identity<RelayNetworkView>) {
  using json::field;
  using N = RelayNetworkView;
  return json::record<N>("RelayNetworkView", field("independence", &N::independence), field("pc", &N::pc),
                         field("phone", &N::phone), field("sameNetworkAcknowledged", &N::same_network_acknowledged));
}

// Bytes a second, null when not known now.
struct RelaySnapshotSpeeds {
  std::optional<double> pc;
  std::optional<double> phone_mobile;
  std::optional<double> phone_usb;
};
constexpr auto json_record(std::type_identity<RelaySnapshotSpeeds>) {
  using json::field;
  using S = RelaySnapshotSpeeds;
  return json::record<S>("RelaySnapshotSpeeds", field("pc", &S::pc), field("phoneMobile", &S::phone_mobile),
                         field("phoneUsb", &S::phone_usb));
}

inline constexpr std::string_view kNativeSource = "native";

struct RelayStatusSnapshot {
  std::string source{kNativeSource};
  std::uint64_t updated_at = 0;  // wall-clock Unix milliseconds
  RelayLink link = RelayLink::disconnected;
  bool enabled = false;
  std::optional<std::string> pairing_code;
  std::optional<RelayDeviceView> device;
  RelayAccountView account;
  RelayCoordinationView coordination;
  RelayUsbView usb;
  RelayNetworkView network;
  RelaySnapshotSpeeds speeds;
  std::uint64_t active_sessions = 0;
  std::vector<RelayDownloadReport> downloads;
  std::optional<std::string> error;  // the last pairing's outcome
};
constexpr auto json_record(std::type_identity<RelayStatusSnapshot>) {
  using json::field;
  using S = RelayStatusSnapshot;
  return json::record<S>("RelayStatusSnapshot", field("source", &S::source), field("updatedAt", &S::updated_at),
                         field("link", &S::link), field("enabled", &S::enabled), field("pairingCode", &S::pairing_code),
                         field("device", &S::device), field("account", &S::account),
                         field("coordination", &S::coordination), field("usb", &S::usb), field("network", &S::network),
                         field("speeds", &S::speeds), field("activeSessions", &S::active_sessions),
                         field("downloads", &S::downloads), field("error", &S::error));
}

// The relay's status in one pass; changes nothing, never fails. The account provider is asked
// (user id, e-mail) and the usable phone decided before the "relay state lock" is taken; the rest
// is read under one hold of it.
RelayStatusSnapshot relay_status_snapshot(const Relay& relay);

}  // namespace nuvex::engine::relay
