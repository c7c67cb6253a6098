// Feeds arbitrary bytes to the relay's readers of outside text: a realtime frame from the server,
// the adapter query's output, a stored "relay-phones" list and the realtime endpoint. Nothing may
// crash; a frame that ends the reader ends with `Closed` and only then; a subnet names its prefix.
// The phone's wire fields too: canonical Base64 decodes only what encodes back to the same text, a
// sealed text and a phone key are refused or taken without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "nuvex-engine/relay/netinfo/pc_network_from_adapters.hpp"
#include "nuvex-engine/relay/realtime/envelope.hpp"
#include "nuvex-engine/relay/realtime/realtime_endpoint.hpp"
#include "nuvex-engine/relay/stored_values.hpp"
#include "nuvex-engine/relay/wire/canonical_base64.hpp"
#include "nuvex-engine/relay/wire/key_agreement.hpp"
#include "nuvex-engine/relay/wire/sealed_message.hpp"

using namespace nuvex::engine::relay;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const realtime::FrameOutcome frame = realtime::read_frame("realtime:relay:user-1", input);
  const bool last_is_closed = !frame.events.empty() && std::holds_alternative<realtime::events::Closed>(frame.events.back());
  if (frame.ends != last_is_closed) std::abort();

  const netinfo::PcNetwork network = netinfo::pc_network_from_adapters(input);
  if (network.subnet && network.subnet->find('/') == std::string::npos) std::abort();

  (void)paired_phones_from_text(input);
  const realtime::RealtimeEndpoint endpoint = realtime::realtime_endpoint(input, "key");
  if (!endpoint.url.starts_with("wss://")) std::abort();
  (void)realtime::valid_server_name(endpoint.name);

  if (auto bytes = wire::from_canonical_base64(input); bytes && wire::to_base64(*bytes) != input) std::abort();
  (void)wire::open_sealed(std::string(32, 'k'), "phone|pc|status", input);
  static const auto key = wire::EphemeralKey::generate();
  if (key) (void)wire::agree_phone_key(*key, input);
  return 0;
}
