#include <memory>

#include "nuvex-core/endpoint/ipc_handler.hpp"
#include "nuvex-core/endpoint/ipc_server.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"

namespace nuvex::core::manager::core {

std::expected<endpoint::IpcServer, std::string> start_loopback_endpoint(const std::shared_ptr<Core>&,
                                                                        const std::filesystem::path& ipc_json) {
  return endpoint::start_ipc_server(std::make_shared<endpoint::UnknownTypeHandler>(), ipc_json, kAppVersion);
}

}  // namespace nuvex::core::manager::core
