#pragma once

#include <expected>
#include <string>

#include "nuvex-core/settings/settings.hpp"
#include "nuvex-engine/records/download_request.hpp"

namespace nuvex::core::manager::jobs {

// Why the model-hub step refused a request; `message` is the text shown to the user.
struct HubAuthError {
  std::string message;
  bool operator==(const HubAuthError&) const = default;
};

// The model-hub authorisation step every request built from a captured or stored request passes
// through before it reaches the engine. Model-hub downloads are not part of the program yet, so
// the request passes unchanged; callers treat a failure as the end of their start.
std::expected<engine::records::DownloadRequest, HubAuthError> apply_hub_auth(engine::records::DownloadRequest request,
                                                                             const settings::Settings& settings);

}  // namespace nuvex::core::manager::jobs
