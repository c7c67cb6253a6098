#include "nuvex-core/manager/jobs/hub_auth.hpp"

namespace nuvex::core::manager::jobs {

std::expected<engine::records::DownloadRequest, HubAuthError> apply_hub_auth(engine::records::DownloadRequest request,
                                                                             const settings::Settings& /*settings*/) {
  return request;
}

}  // namespace nuvex::core::manager::jobs
