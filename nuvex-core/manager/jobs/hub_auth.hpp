#pragma once

#include <expected>
#include <string>

#include "nuvex-base/platform/environment.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-engine/records/download_request.hpp"

namespace nuvex::core::manager::jobs {

// Why the model-hub step refused a request; `message` is the text shown to the user.
struct HubAuthError {
  std::string message;
  bool operator==(const HubAuthError&) const = default;
};

// The model-hub step every request built from a captured or stored request passes through before
// it reaches the engine: a download of a hub file ("/resolve/") gains "Authorization: Bearer
// <token>" at the end of its headers when a token is found (`hub::hub_download_authorization`).
// The engine's fetcher drops that header for every other origin, so the storage host a hub link
// redirects to never sees it. It does not fail today; callers treat a failure as the end of their
// start.
std::expected<engine::records::DownloadRequest, HubAuthError> apply_hub_auth(
    engine::records::DownloadRequest request, const settings::Settings& settings,
    const platform::Environment& env = platform::ProcessEnvironment());

}  // namespace nuvex::core::manager::jobs
