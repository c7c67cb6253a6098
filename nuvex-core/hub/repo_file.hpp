#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/record.hpp"

namespace nuvex::core::hub {

// One file of a repository at one revision, as the hub lists it. JSON keys in this order.
struct RepoFile {
  std::string path;             // inside the repository, "/" between folders
  std::uint64_t size = 0;       // bytes; 0 when the hub gave none
  std::optional<std::string> sha256;  // the hub's checksum of a large (LFS) file, hexadecimal
  bool operator==(const RepoFile&) const = default;
};
constexpr auto json_record(std::type_identity<RepoFile>) {
  using json::field;
  using F = RepoFile;
  return json::record<F>("RepoFile", field("path", &F::path), field("size", &F::size), field("sha256", &F::sha256));
}

}  // namespace nuvex::core::hub
