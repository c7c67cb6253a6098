#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-core/capture/pending_capture.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-core/store/download_item.hpp"

namespace nuvex::core::manager::core {
class Core;
}

// The part of the Core that the shell's event reactions and the launch hand-off use, so that
// their rules are tested with a fake.
namespace nuvex::app::shell {

class ShellCore {
 public:
  virtual ~ShellCore() = default;
  // A copy of the current settings (defaults when the Core is gone).
  virtual core::settings::Settings settings() const = 0;
  // The number of running jobs, read under the Core's state lock.
  virtual std::size_t running_job_count() const = 0;
  // The add-URL flow for one address with nothing else given (it ends in a window's event).
  virtual void add_url(std::string url, core::capture::CaptureSource source) = 0;
  virtual std::expected<std::vector<core::store::DownloadItem>, std::string> add_copied_links(
      const std::vector<std::string>& urls) = 0;
  // The added item's file name.
  virtual std::expected<std::string, std::string> confirm_capture_silently(std::string_view id) = 0;
  // A batch of these addresses, without a page.
  virtual void open_batch(std::string title, const std::vector<std::string>& urls) = 0;
};

// The ShellCore of the running program: the Core, held weakly, so the reactions never keep it
// alive; once it is gone every call does nothing ("the Core is gone").
std::unique_ptr<ShellCore> shell_core(std::weak_ptr<core::manager::core::Core> core);

}  // namespace nuvex::app::shell
