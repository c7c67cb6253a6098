/*
 * Reads the endpoint record from a JSON file in one pass: the whole file goes into memory, the
 * field table below maps it onto a private struct, and a usable result is repacked as `IpcInfo`.
 */
#include "nuvex-native-host/host/ipc_record.hpp"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>

#include "nuvex-base/json/records.hpp"

namespace nuvex::native_host::host {
namespace {

// "ipc.json" with the host's leniency: the two members it needs are required, the two it only
// compares default.
struct IpcFile {
  std::uint16_t port = 0;
  std::string token;
  std::uint32_t pid = 0;
  std::string version;
};

constexpr auto json_record(std::type_identity<IpcFile>) {
  using json::field;
  return json::record<IpcFile>("IpcFile", field("port", &IpcFile::port), field("token", &IpcFile::token),
                               field("pid", &IpcFile::pid).or_default(),
                               field("version", &IpcFile::version).or_default());
}

}  // namespace

std::optional<ipc::IpcInfo> read_ipc_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  auto record = json::read_text<IpcFile>(content);
  // A record can parse and still be useless: a port of 0 fits the field's type and is turned down
  // only here, so a caller that gets a record has a non-zero port and a non-empty token.
  if (!record || record->port == 0 || record->token.empty()) return std::nullopt;
  return ipc::IpcInfo{record->port, std::move(record->token), record->pid, std::move(record->version)};
}

}  // namespace nuvex::native_host::host
