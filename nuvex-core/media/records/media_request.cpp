/*
 * Hands out the held request's own path list by reference, so the result must not outlive the
 * request.
 */
#include "nuvex-core/media/records/media_request.hpp"

namespace nuvex::core::media {

const std::vector<std::filesystem::path>& request_paths(const MediaRequest& request) {
  // Without the explicit return type the lambda would return a copy, and the reference would
  // dangle.
  return std::visit([](const auto& r) -> const std::vector<std::filesystem::path>& { return r.paths; },
                    static_cast<const MediaRequest::variant&>(request));
}

}  // namespace nuvex::core::media
