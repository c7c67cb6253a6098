/*
 * Looks up an event's wire name by its index in the variant.
 */
#include "nuvex-core/manager/core/core_event.hpp"

namespace nuvex::core::manager::core {

std::string_view event_type(const CoreEvent& event) { return json::UnionCodec<CoreEvent>::names[event.index()]; }

}  // namespace nuvex::core::manager::core
