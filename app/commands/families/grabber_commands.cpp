#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"

// Site-grabber projects. The grabber is not in this build: each command reads its arguments and
// refuses.
namespace nuvex::app::commands {

namespace {

struct ProjectArgs {
  std::string project_id;
};
constexpr auto json_record(std::type_identity<ProjectArgs>) {
  return json::record<ProjectArgs>("ProjectArgs", json::field("projectId", &ProjectArgs::project_id));
}

struct StartGrabberArgs {
  std::optional<std::string> project_id;
  std::string name;
  json::Value config;
};
constexpr auto json_record(std::type_identity<StartGrabberArgs>) {
  using A = StartGrabberArgs;
  return json::record<A>("StartGrabberArgs", json::field("projectId", &A::project_id), json::field("name", &A::name),
                         json::field<ObjectCodec>("config", &A::config));
}

struct DownloadGrabbedArgs {
  std::string project_id;
  std::vector<std::string> urls;
  std::optional<std::string> save_dir;
  bool keep_structure = false;
  std::optional<json::Value> mode;
};
constexpr auto json_record(std::type_identity<DownloadGrabbedArgs>) {
  using A = DownloadGrabbedArgs;
  return json::record<A>("DownloadGrabbedArgs", json::field("projectId", &A::project_id), json::field("urls", &A::urls),
                         json::field("saveDir", &A::save_dir), json::field("keepStructure", &A::keep_structure),
                         json::field<OptionalObjectCodec>("mode", &A::mode));
}

constexpr CommandDescriptor kGrabberCommands[] = {
    unavailable("grabber_projects"),
    unavailable<StartGrabberArgs>("start_grabber"),
    unavailable<ProjectArgs>("stop_grabber"),
    unavailable<ProjectArgs>("delete_grabber_project"),
    unavailable<DownloadGrabbedArgs>("download_grabbed"),
};

}  // namespace

std::span<const CommandDescriptor> grabber_commands() { return kGrabberCommands; }

}  // namespace nuvex::app::commands
