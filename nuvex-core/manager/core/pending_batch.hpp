#pragma once

#include "nuvex-core/capture/pending_batch.hpp"

// The pending batch records live with the capture flow (nuvex-core/capture/); the manager's views and
// events name them here.
namespace nuvex::core::manager::core {

using nuvex::core::capture::BatchEntry;
using nuvex::core::capture::PendingBatch;

}  // namespace nuvex::core::manager::core
