#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

#include "nuvex-base/json/record.hpp"
#include "nuvex-base/json/tagged_union.hpp"
#include "nuvex-core/grabber/found_file.hpp"

// What a crawl reports, one value per channel message; written as an object whose "type" names
// the variant, followed by the variant's fields.
namespace nuvex::core::grabber {

namespace crawl_event {
// An HTML page whose links were handled; `pages` counts every fetched URL so far.
struct PageVisited {
  std::string url;
  std::uint32_t depth = 0;
  std::uint32_t pages = 0;
  std::uint32_t queued = 0;
  friend bool operator==(const PageVisited&, const PageVisited&) = default;
};
struct FileFound {
  FoundFile file;
  friend bool operator==(const FileFound&, const FileFound&) = default;
};
// A failure that does not end the crawl, or the reason of an early end.
struct PageError {
  std::string url;
  std::string error;
  friend bool operator==(const PageError&, const PageError&) = default;
};
// Always the last event of a crawl.
struct Finished {
  std::uint32_t pages = 0;
  std::uint32_t files = 0;
  bool cancelled = false;
  friend bool operator==(const Finished&, const Finished&) = default;
};

constexpr auto json_record(std::type_identity<PageVisited>) {
  using json::field;
  using P = PageVisited;
  return json::record<P>("PageVisited", field("url", &P::url), field("depth", &P::depth), field("pages", &P::pages),
                         field("queued", &P::queued));
}
constexpr auto json_record(std::type_identity<FileFound>) {
  return json::record<FileFound>("FileFound", json::field("file", &FileFound::file));
}
constexpr auto json_record(std::type_identity<PageError>) {
  using json::field;
  return json::record<PageError>("PageError", field("url", &PageError::url), field("error", &PageError::error));
}
constexpr auto json_record(std::type_identity<Finished>) {
  using json::field;
  using F = Finished;
  return json::record<F>("Finished", field("pages", &F::pages), field("files", &F::files),
                         field("cancelled", &F::cancelled));
}
}  // namespace crawl_event

struct GrabberEvent : std::variant<crawl_event::PageVisited, crawl_event::FileFound, crawl_event::PageError,
                                   crawl_event::Finished> {
  using variant::variant;
  GrabberEvent() : variant(crawl_event::Finished{}) {}
};

constexpr auto json_union(std::type_identity<GrabberEvent>) {
  using json::record_variant;
  namespace e = crawl_event;
  return json::internal_union<GrabberEvent>("GrabberEvent", "type",
                                            record_variant<e::PageVisited>("pageVisited", "PageVisited"),
                                            record_variant<e::FileFound>("fileFound", "FileFound"),
                                            record_variant<e::PageError>("pageError", "PageError"),
                                            record_variant<e::Finished>("finished", "Finished"));
}

}  // namespace nuvex::core::grabber
