#include "nuvex-engine/records/playlist_place.hpp"

#include "nuvex-base/json/records.hpp"

namespace nuvex::engine::records {

json::Value PlaylistPlace::to_value() const { return *json::write_value(*this); }

json::Result<PlaylistPlace> PlaylistPlace::from_value(const json::Value& v) { return json::read_value<PlaylistPlace>(v); }

}  // namespace nuvex::engine::records
