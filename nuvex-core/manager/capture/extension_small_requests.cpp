#include "nuvex-core/manager/capture/capture_settings_value.hpp"
#include "nuvex-core/manager/capture/detail/extension_types.hpp"
#include "nuvex-core/manager/capture/extension_reply.hpp"
#include "nuvex-core/manager/capture/extension_request.hpp"
#include "nuvex-core/manager/core/core.hpp"

// The small request types: ping and status, open and show, hello, and the stand-in of the media
// and batch types.
namespace nuvex::core::manager::capture::detail {

json::Value reply_status(core::Core& core, const json::Value&, std::int64_t) {
  const bool capture_enabled = core.settings().capture.enabled;
  return ok_reply({{"app", app_value()}, {"captureEnabled", json::Value(capture_enabled)}});
}

json::Value show_main(core::Core& core, const json::Value&, std::int64_t) {
  core.emit(core::event::ShowMain{});
  return ok_reply();
}

json::Value reply_hello(core::Core& core, const json::Value& request, std::int64_t now) {
  core.record_extension_hello(text_field(request, "browser"), text_field(request, "version"),
                              text_field(request, "installType"), now);
  return ok_reply({{"app", app_value()},
                   {"protocol", json::Value(std::uint64_t{1})},
                   {"settings", capture_settings_value(core)}});
}

json::Value media_request_unavailable(core::Core&, const json::Value&, std::int64_t) {
  return error_reply(kAppError, "not available in this build");
}

}  // namespace nuvex::core::manager::capture::detail
