#pragma once

#include "nuvex-engine/relay/json_members.hpp"

namespace nuvex::engine::relay::wire::detail {

using relay::text_member;

}  // namespace nuvex::engine::relay::wire::detail
