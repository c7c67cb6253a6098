#pragma once

#include "nuvex-core/capture/pending_capture.hpp"

// The pending capture records live with the capture flow (nuvex-core/capture/); the manager's views and
// events name them here.
namespace nuvex::core::manager::core {

using nuvex::core::capture::CaptureSource;
using nuvex::core::capture::PendingCapture;

}  // namespace nuvex::core::manager::core
