#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/endpoint/ipc_server.hpp"

namespace nuvex::core::manager::core {
class Core;
}

namespace nuvex::core::manager::capture {

// Answers one request of the browser extension. Every request first marks the extension as seen
// (Core::mark_extension_seen at the Core's time), then is dispatched by its exact "type": ping,
// status, open, show, hello, download, video, probeVideo, probeStream, batch; any other type,
// the empty one included, gets {"error":{"code":"bad_request","message":"unknown message type
// '<type>'"},"ok":false}. Never fails: refusals and failures are replies. Blocks only in the
// link check of a download or a direct stream (at most the Core's link-check limit), the video
// probe of a page and the manifest fetch of a stream probe.
json::Value handle_extension_request(core::Core& core, const json::Value& request);

// The endpoint's handler: each message takes a new reference to the Core for its run (the handler
// itself holds only a weak one, since the Core keeps the endpoint).
class ExtensionRequestHandler final : public endpoint::IpcHandler {
 public:
  explicit ExtensionRequestHandler(std::weak_ptr<core::Core> core) : core_(std::move(core)) {}
  json::Value handle(json::Value request) override;

 private:
  std::weak_ptr<core::Core> core_;
};

// The program's loopback endpoint: start_ipc_server with ExtensionRequestHandler, the program's
// version and `ipc_json`. Given to the Core as CoreOptions::start_endpoint.
std::expected<endpoint::IpcServer, std::string> start_extension_endpoint(const std::shared_ptr<core::Core>& core,
                                                                         const std::filesystem::path& ipc_json);

}  // namespace nuvex::core::manager::capture
