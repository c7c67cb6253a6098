/*
 * Passes the shell's calls on to the Core through a weak pointer. Each call locks that pointer for
 * its own length, so the Core cannot be destroyed halfway through it, and nothing but the pointer
 * is kept between calls. Once the Core is gone, queries give default values, calls that can report
 * an error return one, and the rest do nothing.
 */
#include "app/shell/shell_core.hpp"

#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::app::shell {

namespace {

namespace mc = core::manager::core;

constexpr std::string_view kCoreGone = "the Core is gone";

class CoreLink final : public ShellCore {
 public:
  explicit CoreLink(std::weak_ptr<mc::Core> core) : core_(std::move(core)) {}

  core::settings::Settings settings() const override {
    auto core = core_.lock();
    return core ? core->settings() : core::settings::Settings{};
  }
  std::size_t running_job_count() const override {
    auto core = core_.lock();
    return core ? core->running_job_count() : 0;
  }
  void add_url(std::string url, core::capture::CaptureSource source) override {
    auto core = core_.lock();
    if (!core) return;
    core::manager::capture::NewDownload addition;
    // Only the address is set; the other fields keep their defaults, and the result of the call is
    // dropped.
    addition.url = std::move(url);
    (void)core->add_url(std::move(addition), source);
  }
  std::expected<std::vector<core::store::DownloadItem>, std::string> add_copied_links(
      const std::vector<std::string>& urls) override {
    auto core = core_.lock();
    if (!core) return std::unexpected(std::string(kCoreGone));
    return core->add_copied_links(urls);
  }
  std::expected<std::string, std::string> confirm_capture_silently(std::string_view id) override {
    auto core = core_.lock();
    if (!core) return std::unexpected(std::string(kCoreGone));
    return core->confirm_capture_silently(id);
  }
  void open_batch(std::string title, const std::vector<std::string>& urls) override {
    auto core = core_.lock();
    if (!core) return;
    std::vector<core::capture::BatchEntry> entries;
    entries.reserve(urls.size());
    // Each address becomes an entry with only its url set, in the given order; repeated addresses
    // and an empty list go on to the Core unchanged.
    for (const auto& url : urls) {
      core::capture::BatchEntry entry;
      entry.url = url;
      entries.push_back(std::move(entry));
    }
    (void)core->open_batch(std::move(title), std::nullopt, std::move(entries));
  }

 private:
  std::weak_ptr<mc::Core> core_;
};

}  // namespace

std::unique_ptr<ShellCore> shell_core(std::weak_ptr<mc::Core> core) {
  return std::make_unique<CoreLink>(std::move(core));
}

}  // namespace nuvex::app::shell
