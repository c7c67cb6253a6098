/*
 * Asks the hub helper for an authorization value and appends it as a header when there is one;
 * otherwise the request passes through unchanged. The request is taken by value, so a caller can
 * move its own in and must go on with the returned one.
 */
#include "nuvex-core/manager/jobs/hub_auth.hpp"

#include "nuvex-core/hub/download_auth.hpp"

namespace nuvex::core::manager::jobs {

std::expected<engine::records::DownloadRequest, HubAuthError> apply_hub_auth(engine::records::DownloadRequest request,
                                                                             const settings::Settings& settings,
                                                                             const platform::Environment& env) {
  if (auto value = hub::hub_download_authorization(request.url, request.headers, settings.hugging_face, env)) {
    request.headers.emplace_back("Authorization", std::move(*value));
  }
  return request;
}

}  // namespace nuvex::core::manager::jobs
