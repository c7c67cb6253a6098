#include "app/commands/add/add_args.hpp"
#include "app/commands/add/add_families.hpp"
#include "app/commands/families/common_args.hpp"

// Pending video requests and the detected streams of a page: each reads its arguments, makes one
// Core call and answers once. confirm_video comes with the video confirmation.
namespace nuvex::app::commands::add {

namespace {

constexpr CommandDescriptor kCommands[] = {
    unavailable<IdArgs>("get_video"),
    unavailable<UrlArgs>("open_video_url"),
    unavailable<IdArgs>("cancel_video"),
    unavailable<StreamCall>("add_stream"),
};

}  // namespace

std::span<const CommandDescriptor> video_commands() { return kCommands; }

}  // namespace nuvex::app::commands::add
