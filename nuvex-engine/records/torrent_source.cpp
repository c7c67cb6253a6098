#include "nuvex-engine/records/torrent_source.hpp"

#include "nuvex-base/json/records.hpp"

namespace nuvex::engine::records {

json::Value TorrentSource::to_value() const { return *json::write_value(*this); }

json::Result<TorrentSource> TorrentSource::from_value(const json::Value& v) { return json::read_value<TorrentSource>(v); }

}  // namespace nuvex::engine::records
