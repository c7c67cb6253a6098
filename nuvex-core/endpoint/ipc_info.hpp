#pragma once

#include "nuvex-base/ipc/ipc_info.hpp"

// The loopback endpoint writes the record that the native host reads; both use the one
// descriptor in nuvex-base.
namespace nuvex::core::endpoint {

using ipc::IpcInfo;
using ipc::kIpcFileName;

}  // namespace nuvex::core::endpoint
