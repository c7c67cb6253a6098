/*
 * Registers named types in two steps: enter reserves a slot once per name, the caller fills it,
 * and references carry the name alone.
 */
#include "nuvex-base/json/shape.hpp"

namespace nuvex::json::shape {

std::string_view entry_name(const Entry& e) {
  return std::visit([](const auto& x) -> std::string_view { return x.name; }, e);
}

std::optional<std::size_t> Catalog::enter(std::string_view name, const void* type) {
  if (auto it = types_.find(name); it != types_.end()) {
    if (it->second != type) clashes_.emplace_back(name);
    return std::nullopt;
  }
  types_.emplace(std::string(name), type);
  // A placeholder keeps the position; entries_ may grow before fill runs, so the caller gets an
  // index rather than a reference.
  entries_.emplace_back(RecordShape{std::string(name), {}, false});
  return entries_.size() - 1;
}

Shape enumeration_shape(Catalog& c, std::string_view name, const void* type, const std::vector<std::string>& names) {
  if (auto slot = c.enter(name, type)) c.fill(*slot, EnumShape{std::string(name), names});
  return detail::named(name);
}

}  // namespace nuvex::json::shape
