#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/record.hpp"
#include "nuvex-base/json/value.hpp"

// The hub's JSON answers as they are read: every key may be missing (its default then), keys not
// listed are skipped, a listed key is strict about its type and a repeated key is an error.
namespace nuvex::core::hub {

// The large-file record of one file.
struct ApiLfs {
  std::optional<std::string> sha256;
  std::optional<std::uint64_t> size;
  bool operator==(const ApiLfs&) const = default;
};
constexpr auto json_record(std::type_identity<ApiLfs>) {
  using json::field;
  return json::record<ApiLfs>("ApiLfs", field("sha256", &ApiLfs::sha256), field("size", &ApiLfs::size)).defaulted();
}

// One file of a repository.
struct ApiSibling {
  std::string rfilename;  // "/" between folders
  std::optional<std::uint64_t> size;
  std::optional<ApiLfs> lfs;
  bool operator==(const ApiSibling&) const = default;
};
constexpr auto json_record(std::type_identity<ApiSibling>) {
  using json::field;
  using S = ApiSibling;
  return json::record<S>("ApiSibling", field("rfilename", &S::rfilename), field("size", &S::size),
                         field("lfs", &S::lfs))
      .defaulted();
}

// One element of the search answer (a JSON array of these).
struct ApiHit {
  std::string id;
  std::optional<std::uint64_t> downloads;
  std::optional<std::uint64_t> likes;
  std::optional<std::string> pipeline_tag;
  std::vector<std::string> tags;
  json::Value gated;  // as sent; null when missing
  bool operator==(const ApiHit&) const = default;
};
constexpr auto json_record(std::type_identity<ApiHit>) {
  using json::field;
  using H = ApiHit;
  return json::record<H>("ApiHit", field("id", &H::id), field("downloads", &H::downloads), field("likes", &H::likes),
                         field("pipeline_tag", &H::pipeline_tag), field("tags", &H::tags), field("gated", &H::gated))
      .defaulted();
}

// The answer about one repository at one revision.
struct ApiRepo {
  std::string id;
  std::string sha;
  json::Value gated;
  bool is_private = false;  // key "private"; null is not allowed
  std::optional<std::uint64_t> downloads;
  std::optional<std::uint64_t> likes;
  std::optional<std::string> pipeline_tag;
  std::optional<std::string> library_name;
  std::vector<std::string> tags;
  std::vector<ApiSibling> siblings;
  bool operator==(const ApiRepo&) const = default;
};
constexpr auto json_record(std::type_identity<ApiRepo>) {
  using json::field;
  using R = ApiRepo;
  return json::record<R>("ApiRepo", field("id", &R::id), field("sha", &R::sha), field("gated", &R::gated),
                         field("private", &R::is_private), field("downloads", &R::downloads),
                         field("likes", &R::likes), field("pipeline_tag", &R::pipeline_tag),
                         field("library_name", &R::library_name), field("tags", &R::tags),
                         field("siblings", &R::siblings))
      .defaulted();
}

// The one reading of a `gated` value: null is no, a boolean is itself, anything else is yes.
bool gated_flag(const json::Value& gated);

// Whether one of the tags is exactly "gguf".
bool has_gguf_tag(const std::vector<std::string>& tags);

}  // namespace nuvex::core::hub
