#pragma once

#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/jobs/probe_link.hpp"
#include "nuvex-core/settings/settings.hpp"

namespace nuvex::core::manager::core {
class Core;
}

namespace nuvex::core::manager::capture {

// The short first request to a captured link that decides what becomes of it. None at once for a
// request that is not a plain GET or an address that does not start with "http://" or "https://";
// otherwise probe_link on a thread of its own, waited for at most the Core's link-check limit
// (2.5 s) on the Core's clock. At the limit the probe is stopped (its exchange ends at once) and
// the outcome is none. Each outcome is logged ("link tried: ..."). Never fails.
jobs::LinkCheck quick_probe_link(const core::Core& core, const NewDownload& download, const settings::Settings& settings);

}  // namespace nuvex::core::manager::capture
