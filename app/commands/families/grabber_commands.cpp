/*
 * Passes site-grabber requests from the pages to the Core and shapes what comes back into command
 * answers. The JSON arguments are read into the structs below, and the handlers only adapt types:
 * text to a path, a missing mode to a default, a list of items to its count. Projects and crawls
 * are kept by the Core and its store, so the handlers hold no state and a project id is the only
 * link between one call and the next.
 */
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "nuvex-core/grabber/grabber_config.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/store/record_json.hpp"
#include "nuvex-core/store/store.hpp"

// Site-grabber projects: list them (straight from the store), start a crawl, stop it, delete a
// project, and turn chosen found files into downloads. The crawl reports through `grabber` events.
namespace nuvex::app::commands {

namespace {

using core::grabber::GrabberConfig;
using core::store::GrabberProject;

struct ProjectArgs {
  std::string project_id;
};
constexpr auto json_record(std::type_identity<ProjectArgs>) {
  return json::record<ProjectArgs>("ProjectArgs", json::field("projectId", &ProjectArgs::project_id));
}

struct StartGrabberArgs {
  // Stays optional all the way to the Core, which is told of a missing id as such and not as an
  // empty text.
  std::optional<std::string> project_id;
  std::string name;
  GrabberConfig config;
};
constexpr auto json_record(std::type_identity<StartGrabberArgs>) {
  using A = StartGrabberArgs;
  return json::record<A>("StartGrabberArgs", json::field("projectId", &A::project_id), json::field("name", &A::name),
                         json::field("config", &A::config));
}

struct DownloadGrabbedArgs {
  std::string project_id;
  std::vector<std::string> urls;
  std::optional<std::string> save_dir;
  bool keep_structure = false;
  std::optional<core::manager::capture::StartMode> mode;
};
constexpr auto json_record(std::type_identity<DownloadGrabbedArgs>) {
  using A = DownloadGrabbedArgs;
  return json::record<A>("DownloadGrabbedArgs", json::field("projectId", &A::project_id), json::field("urls", &A::urls),
                         json::field("saveDir", &A::save_dir), json::field("keepStructure", &A::keep_structure),
                         json::field("mode", &A::mode));
}

// The stored projects, oldest first; none when the store fails.
Handled<std::vector<GrabberProject>> grabber_projects(CommandContext& c, const NoArgs&) {
  auto projects = c.core->store().load_grabber_projects();
  return projects ? std::move(*projects) : std::vector<GrabberProject>{};
}

Handled<GrabberProject> start_grabber(CommandContext& c, const StartGrabberArgs& a) {
  // The Core's result is handed back unchanged, so its failure, if any, reaches the page in its
  // own words.
  return c.core->start_grabber(a.project_id, a.name, a.config);
}

Handled<NoValue> stop_grabber(CommandContext& c, const ProjectArgs& a) {
  // Nothing is read back from this call, so the page gets the same answer whether or not a crawl
  // was running for that id.
  c.core->stop_grabber(a.project_id);
  return NoValue{};
}

Handled<NoValue> delete_grabber_project(CommandContext& c, const ProjectArgs& a) {
  if (auto deleted = c.core->delete_grabber_project(a.project_id); !deleted) return std::unexpected(deleted.error());
  return NoValue{};
}

// The number of downloads added; without a mode they start at once.
Handled<std::uint64_t> download_grabbed(CommandContext& c, const DownloadGrabbedArgs& a) {
  std::optional<std::filesystem::path> save_dir;
  // Only a missing `saveDir` leaves the folder unset for the Core; an empty text still becomes a
  // path, though an empty one.
  if (a.save_dir) save_dir = std::filesystem::path(*a.save_dir);
  const core::manager::capture::StartMode mode =
      a.mode.value_or(core::manager::capture::StartMode{core::manager::capture::start_mode::Now{}});
  // `save_dir` is moved from here and must not be read afterwards.
  auto added = c.core->download_grabbed(a.project_id, a.urls, std::move(save_dir), a.keep_structure, mode);
  if (!added) return std::unexpected(std::move(added.error()));
  // Counts the items the Core returned, not the addresses asked for: if five are sent and three
  // items come back, the answer is 3.
  return static_cast<std::uint64_t>(added->size());
}

// Every body here goes through c.core, so the entries leave the last argument at its default.
constexpr CommandDescriptor kGrabberCommands[] = {
    command<&grabber_projects>("grabber_projects", Runs::async),
    command<&start_grabber>("start_grabber", Runs::async),
    command<&stop_grabber>("stop_grabber", Runs::async),
    command<&delete_grabber_project>("delete_grabber_project", Runs::async),
    command<&download_grabbed>("download_grabbed", Runs::async),
};

}  // namespace

// The span points into an array with static storage, so callers may keep it for the life of the
// program.
std::span<const CommandDescriptor> grabber_commands() { return kGrabberCommands; }

}  // namespace nuvex::app::commands
