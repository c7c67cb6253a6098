#pragma once

#include "nuvex-core/capture/pending_video.hpp"

// The pending video records live with the capture flow (nuvex-core/capture/); the manager's views and
// events name them here.
namespace nuvex::core::manager::core {

using nuvex::core::capture::PendingVideo;
using nuvex::core::capture::SniffedStream;

}  // namespace nuvex::core::manager::core
