// Records of the loopback endpoint.
#include "nuvex-base/ipc/ipc_info.hpp"
#include "tools/vandu-records/record_entry.hpp"

namespace nuvex::tools::records {
namespace {

constexpr RecordEntry kEndpointEntries[] = {
    record_entry<ipc::IpcInfo>("IpcInfo"),
};

}  // namespace

const Family& family_endpoint() {
  static const Family f{"endpoint", {}, kEndpointEntries};
  return f;
}

}  // namespace nuvex::tools::records
