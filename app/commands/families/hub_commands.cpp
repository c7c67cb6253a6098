#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"

// The model hub. Not in this build: each command reads its arguments and refuses.
namespace nuvex::app::commands {

namespace {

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

constexpr CommandDescriptor kHubCommands[] = {
    unavailable<InputArgs>("hf_repo"),
    unavailable<QueryArgs>("hf_search"),
};

}  // namespace

std::span<const CommandDescriptor> hub_commands() { return kHubCommands; }

}  // namespace nuvex::app::commands
