/*
 * Edits and reads an item's stored request and resume state in place, without starting a job. The
 * edits go through request_object, which gives null unless the request is a JSON object, and the
 * resume state is parsed by read_resume, which turns a failed parse into none. A change of address
 * touches both values, so the request and the part file's record move together.
 */
#include "nuvex-core/manager/jobs/stored_edits.hpp"

#include <utility>

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/records/resume_state.hpp"

namespace nuvex::core::manager::jobs {

const json::Object* stored_request_object(const store::DownloadItem& item) {
  return item.request ? item.request->as_object() : nullptr;
}

namespace {

using engine::records::ResumeState;

json::Object* request_object(store::DownloadItem& item) { return item.request ? item.request->as_object() : nullptr; }

const json::Object* request_object(const store::DownloadItem& item) { return stored_request_object(item); }

std::optional<ResumeState> read_resume(const std::optional<json::Value>& stored) {
  if (!stored) return std::nullopt;
  auto state = ResumeState::deserialize(*stored);
  if (!state) return std::nullopt;
  return std::move(*state);
}

// The resume state of the item after its address became `url`: none when there was none, the
// text is not a URL, or the state does not read or cannot be written back.
std::optional<json::Value> moved_resume(std::optional<json::Value> stored, std::string_view url) {
  // The state makes a full round trip through ResumeState, and a failure at any step gives none,
  // so the next start has no old state to resume from.
  if (!stored) return std::nullopt;
  auto address = url::Url::parse(url);
  if (!address) return std::nullopt;
  auto state = read_resume(stored);
  if (!state) return std::nullopt;
  state->url = address->href();  // the record holds the parser's serialisation
  // The old final address belonged to the old URL and would otherwise be carried along with the
  // new one.
  state->final_url.reset();
  auto written = state->to_value();
  if (!written) return std::nullopt;
  return std::move(*written);
}

}  // namespace

void set_stored_url(store::DownloadItem& item, std::string_view url) {
  // The request takes the text as given, while the resume state gets the parsed form. For text
  // that is no URL, the request still changes and the resume state is dropped.
  if (json::Object* request = request_object(item)) (*request)["url"] = json::Value(url);
  item.resume = moved_resume(std::exchange(item.resume, std::nullopt), url);
}

void set_stored_credentials(store::DownloadItem& item, std::string_view username, std::string_view password) {
  json::Object* request = request_object(item);
  if (!request) return;
  // An empty user name clears the entry, and a password given with it is ignored.
  if (username.empty()) {
    (*request)["auth"] = json::Value();
  } else {
    (*request)["auth"] =
        json::Value(json::Object{{"username", json::Value(username)}, {"password", json::Value(password)}});
  }
}

std::vector<ConnectionRow> stored_segments(const store::DownloadItem& item) {
  std::vector<ConnectionRow> rows;
  const auto state = read_resume(item.resume);
  if (!state) return rows;
  rows.reserve(state->segments.size());
  for (const auto& segment : state->segments) {
    // The end is exclusive here: a segment 0-100 at position 99 is idle, at position 100 done.
    rows.push_back(ConnectionRow{segment.start, segment.pos, segment.end, 0,
                                 segment.pos < segment.end ? ConnectionState::idle : ConnectionState::done});
  }
  return rows;
}

std::optional<std::string> stored_info_hash(const store::DownloadItem& item) {
  const json::Object* request = request_object(item);
  if (!request) return std::nullopt;
  const auto hash = request->find("infoHash");
  // A value that is not text counts as absent, but an empty text is returned as it is.
  if (hash == request->end() || !hash->second.as_string()) return std::nullopt;
  return *hash->second.as_string();
}

}  // namespace nuvex::core::manager::jobs
