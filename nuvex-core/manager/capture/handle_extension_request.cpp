#include "nuvex-core/manager/capture/handle_extension_request.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "nuvex-core/endpoint/ipc_server.hpp"
#include "nuvex-core/manager/capture/detail/extension_types.hpp"
#include "nuvex-core/manager/capture/extension_reply.hpp"
#include "nuvex-core/manager/capture/extension_request.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::core::manager::capture {

namespace {

using Handler = json::Value (*)(core::Core&, const json::Value&, std::int64_t);

struct RequestType {
  std::string_view name;
  Handler handler;
};

// The request types, compared exactly.
constexpr std::array<RequestType, 10> kRequestTypes{{
    {"ping", detail::reply_status},
    {"status", detail::reply_status},
    {"open", detail::show_main},
    {"show", detail::show_main},
    {"hello", detail::reply_hello},
    {"download", detail::take_download},
    {"video", detail::take_video},
    {"probeVideo", detail::probe_page_video},
    {"probeStream", detail::probe_stream},
    {"batch", detail::take_batch},
}};

}  // namespace

json::Value handle_extension_request(core::Core& core, const json::Value& request) {
  const std::int64_t now = core.unix_now_ms();
  core.mark_extension_seen(now);
  const std::string type = request_type(request);
  for (const RequestType& known : kRequestTypes) {
    if (known.name == type) return known.handler(core, request, now);
  }
  return error_reply(kBadRequest, "unknown message type '" + type + "'");
}

json::Value ExtensionRequestHandler::handle(json::Value request) {
  const std::shared_ptr<core::Core> core = core_.lock();
  if (!core) return error_reply(kAppError, "the application is closing");
  return handle_extension_request(*core, request);
}

std::expected<endpoint::IpcServer, std::string> start_extension_endpoint(const std::shared_ptr<core::Core>& core,
                                                                         const std::filesystem::path& ipc_json) {
  return endpoint::start_ipc_server(std::make_shared<ExtensionRequestHandler>(core), ipc_json, core::kAppVersion);
}

}  // namespace nuvex::core::manager::capture
