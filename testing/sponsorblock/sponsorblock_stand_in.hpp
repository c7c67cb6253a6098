#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nuvex-base/json/value.hpp"

namespace nuvex::testing::sponsorblock {

// How the stand-in answers, from the next request on.
enum class SponsorAnswer {
  segments,   // the service's own answer (below)
  failure,    // 500 with a text body
  not_json,   // 200 with an HTML page
  held,       // no answer until `release_held` or `stop`
};

// A request as the stand-in saw it.
struct SponsorRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::string path;    // without the query
  std::string user_agent;
  int status = 0;      // 0 while held
};

// The SponsorBlock service on 127.0.0.1 (ephemeral port, https with the shared test CA). It
// holds segments per video id and answers
//   GET /api/skipSegments/<4 hex digits>?categories=[...]&actionTypes=[...]
// with [{"videoID", "hash", "segments": [...]}, ...]: every video whose id's SHA-256 begins with
// the prefix and that has segments in the categories and action types asked for (both JSON
// arrays, form-urlencoded; action types default to ["skip"]), only those segments. 404 "Not
// Found" when no video matches, 400 for a prefix that is not four hex digits or a query that is
// not a JSON array.
class SponsorBlockStandIn {
 public:
  static std::expected<std::unique_ptr<SponsorBlockStandIn>, std::string> start();
  ~SponsorBlockStandIn();
  SponsorBlockStandIn(const SponsorBlockStandIn&) = delete;
  SponsorBlockStandIn& operator=(const SponsorBlockStandIn&) = delete;

  // "https://127.0.0.1:PORT", the base address the product takes.
  std::string base() const;
  std::filesystem::path ca_file() const;

  // A segment as the service lists it: {"segment": [start, end], "category", "actionType",
  // "UUID", "videoDuration"}.
  static json::Value segment(double start, double end, std::string category = "sponsor",
                             std::string action_type = "skip");
  void add_segments(const std::string& video_id, std::vector<json::Value> segments);
  void answer(SponsorAnswer answer);
  // Lets every held request answer (as `segments`).
  void release_held();

  std::vector<SponsorRequest> requests() const;
  // Waits (bounded) until the predicate holds for the request log.
  bool wait_for(const std::function<bool(const std::vector<SponsorRequest>&)>& predicate,
                std::chrono::milliseconds bound = std::chrono::seconds(10)) const;
  void stop();

  struct State;

 private:
  SponsorBlockStandIn();
  std::unique_ptr<State> state_;
};

}  // namespace nuvex::testing::sponsorblock
