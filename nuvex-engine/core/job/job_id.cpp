/*
 * Draws a job's sixteen identity bytes from the platform layer and renders them as text.
 */
#include "nuvex-engine/core/job/job_id.hpp"

#include "nuvex-base/platform/random_id.hpp"

namespace nuvex::engine::core {

JobId JobId::random() { return JobId{platform::random_uuid_bytes()}; }

std::string JobId::hex() const { return platform::hex_of(bytes); }

}  // namespace nuvex::engine::core
