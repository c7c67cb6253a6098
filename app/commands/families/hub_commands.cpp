#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "nuvex-core/hub_api/fetch_hub_json.hpp"
#include "nuvex-core/hub_api/hub_repo.hpp"
#include "nuvex-core/hub_api/hub_search.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/jobs/http_defaults_from_settings.hpp"

// The model hub's questions: a search and one repository's listing. Each makes one hub request
// from a settings snapshot and answers its result or one "hf:" code as its error.
namespace nuvex::app::commands {

namespace {

namespace hub = core::hub;

struct InputArgs {
  std::string input;
};
constexpr auto json_record(std::type_identity<InputArgs>) {
  return json::record<InputArgs>("InputArgs", json::field("input", &InputArgs::input));
}

struct QueryArgs {
  std::string query;
};
constexpr auto json_record(std::type_identity<QueryArgs>) {
  return json::record<QueryArgs>("QueryArgs", json::field("query", &QueryArgs::query));
}

// The snapshot must outlive the request made from it.
hub::HubFetch hub_fetch(const core::manager::core::Core& core, const core::settings::Settings& snapshot) {
  return hub::HubFetch{.settings = snapshot,
                       .env = core.user_environment(),
                       .http = core::manager::jobs::http_defaults_from_settings(snapshot, *core.engine()),
                       .limit = hub::kHubCallLimit};
}

Handled<std::vector<hub::HfSearchHit>> hf_search(CommandContext& c, const QueryArgs& a) {
  const core::settings::Settings snapshot = c.core->settings();
  return hub::hf_search(hub_fetch(*c.core, snapshot), a.query);
}

Handled<hub::HfRepo> hf_repo(CommandContext& c, const InputArgs& a) {
  const core::settings::Settings snapshot = c.core->settings();
  return hub::hf_repo(hub_fetch(*c.core, snapshot), a.input);
}

constexpr CommandDescriptor kHubCommands[] = {
    command<&hf_repo>("hf_repo", Runs::async),
    command<&hf_search>("hf_search", Runs::async),
};

}  // namespace

std::span<const CommandDescriptor> hub_commands() { return kHubCommands; }

}  // namespace nuvex::app::commands
