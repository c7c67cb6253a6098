/*
 * Tells the three final job states from queued, preparing and running.
 */
#include "nuvex-core/media/records/media_job.hpp"

namespace nuvex::core::media {

bool is_finished(MediaJobState state) {
  return state == MediaJobState::done || state == MediaJobState::failed || state == MediaJobState::cancelled;
}

}  // namespace nuvex::core::media
