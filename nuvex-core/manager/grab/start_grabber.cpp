#include <atomic>
#include <memory>
#include <mutex>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/random_id.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-core/grabber/crawl.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/grab/grab_results.hpp"
#include "nuvex-core/manager/grab/grab_task.hpp"

namespace nuvex::core::manager::core {

namespace {

// The given name when it is not blank, else the start URL's host, else "Grabber project".
std::string project_name(const std::string& name, const std::string& start_url) {
  if (!text::trim(name).empty()) return name;
  if (auto url = url::Url::parse(start_url); url && !url->hostname().empty()) return url->hostname();
  return "Grabber project";
}

}  // namespace

std::expected<store::GrabberProject, std::string> Core::start_grabber(std::optional<std::string> project_id,
                                                                      std::string name, grabber::GrabberConfig config) {
  const std::int64_t now = unix_now_ms();
  store::GrabberProject project;
  project.id = project_id ? std::move(*project_id) : platform::new_uuid();
  project.name = project_name(name, config.start_url);
  auto config_value = json::write_value(config);
  if (!config_value) return std::unexpected(config_value.error().message());
  project.config = std::move(*config_value);
  auto results = json::write_value(grab::GrabResults{{}, 0, true});
  if (!results) return std::unexpected(results.error().message());
  project.results = std::move(*results);
  project.created_at = now;
  project.updated_at = now;

  auto flag = std::make_shared<std::atomic<bool>>(false);
  {
    std::lock_guard projects(m_->grabber_mutex_);
    if (auto written = m_->store_.upsert_grabber_project(project); !written) {
      return std::unexpected(written.error().message());
    }
    std::lock_guard lock(m_->state_mutex_);
    auto [entry, added] = m_->state_.running_grabbers.try_emplace(project.id, flag);
    if (!added) {
      entry->second->store(true);  // the earlier run ends at its next batch
      entry->second = flag;
    }
  }

  auto [events, receiver] = concurrency::make_channel<grabber::GrabberEvent>();
  grabber::CrawlSettings crawl_settings{settings().grabber.respect_robots, m_->grabber_hosts_};
  grab::GrabRun run{project.id, config.start_url, config.user_agent, config.cookies, config.fetch_sizes, project, flag,
                    m_->grabber_hosts_};
  auto crawl = concurrency::spawn_detached(
      "nuvex-crawl", grab::kGrabLogTarget,
      [config = std::move(config), flag, events = std::move(events), crawl_settings = std::move(crawl_settings)]() mutable {
        grabber::crawl(std::move(config), std::move(flag), std::move(events), std::move(crawl_settings));
      });
  if (!crawl) log::error(grab::kGrabLogTarget, "crawl not started: " + crawl.error().message);
  auto task = concurrency::spawn_detached(
      "nuvex-grab", grab::kGrabLogTarget,
      [weak = weak_from_this(), run = std::move(run), receiver = std::move(receiver)]() mutable {
        grab::grab_task(weak, std::move(run), std::move(receiver));
      });
  if (!task) log::error(grab::kGrabLogTarget, "grab task not started: " + task.error().message);
  return project;
}

void Core::stop_grabber(std::string_view project_id) {
  std::lock_guard lock(m_->state_mutex_);
  if (auto found = m_->state_.running_grabbers.find(project_id); found != m_->state_.running_grabbers.end()) {
    found->second->store(true);
  }
}

std::expected<void, std::string> Core::delete_grabber_project(std::string_view project_id) {
  std::lock_guard projects(m_->grabber_mutex_);
  {
    std::lock_guard lock(m_->state_mutex_);
    if (auto found = m_->state_.running_grabbers.find(project_id); found != m_->state_.running_grabbers.end()) {
      found->second->store(true);
      m_->state_.running_grabbers.erase(found);
    }
  }
  if (auto deleted = m_->store_.delete_grabber_project(project_id); !deleted) {
    return std::unexpected(deleted.error().message());
  }
  return {};
}

}  // namespace nuvex::core::manager::core
