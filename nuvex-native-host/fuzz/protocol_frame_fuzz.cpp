// Feeds arbitrary bytes, cut into arbitrary chunks, through the frame reader, the JSON parser and
// the request checks. Every frame read must be the bytes its length announced; nothing may crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-native-host/protocol/frame.hpp"
#include "nuvex-native-host/protocol/reply.hpp"
#include "nuvex-native-host/protocol/request.hpp"

namespace protocol = nuvex::native_host::protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the chunk sizes; the rest is the stream.
  const std::uint8_t seed = data[0];
  std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t at = 0;
  std::size_t call = 0;
  protocol::ReadSome read_some = [&](char* out, std::size_t want) -> std::expected<std::size_t, int> {
    std::size_t chunk = 1 + (seed + call++) % 7;
    std::size_t n = std::min({want, chunk, stream.size() - at});
    std::copy_n(stream.data() + at, n, out);
    at += n;
    return n;
  };
  for (;;) {
    std::size_t start = at;
    auto frame = protocol::read_frame(read_some);
    if (!frame || !frame->has_value()) break;
    if (at - start != 4 + (*frame)->size()) std::abort();
    auto message = nuvex::json::parse(**frame);
    if (!message) continue;
    auto request = protocol::validate_request(*message);
    auto reply = request ? protocol::shape_reply(request->id, *message)
                         : protocol::error_reply(request.error().id, protocol::ErrorCode::bad_request,
                                                 request.error().message);
    if (!nuvex::json::parse(protocol::encode_reply(reply))) std::abort();
  }
  return 0;
}
