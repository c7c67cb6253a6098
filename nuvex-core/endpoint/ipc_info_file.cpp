/*
 * Stores the endpoint's record as JSON on disk and loads it back. Writing creates missing folders,
 * serialises, then replaces the file through a temporary sibling, and returns the first failure as
 * text. Reading turns every failure it detects into an empty result.
 */
#include "nuvex-core/endpoint/ipc_info_file.hpp"

#include <fstream>
#include <system_error>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/platform/atomic_file.hpp"

namespace nuvex::core::endpoint {
namespace {

// Larger than any record the endpoint writes; a bigger file is not one.
constexpr std::size_t kMaxRecordBytes = 4096;

// Recurses up to the first existing folder, then creates downwards: for /a/b/c with only /a
// present, it makes /a/b, then /a/b/c. The empty path ends the recursion for relative paths.
std::expected<void, std::string> make_folders(const std::filesystem::path& folder) {
  if (folder.empty()) return {};
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return {};
  // Made one level at a time so that every folder this creates is the owner's alone.
  if (auto parent = make_folders(folder.parent_path()); !parent) return parent;
  // Returns false without an error if the folder has appeared in the meantime; its permissions are
  // then left as they are.
  if (std::filesystem::create_directory(folder, ec)) {
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  }
  if (ec) return std::unexpected("cannot create folder " + folder.string() + ": " + ec.message());
  return {};
}

}  // namespace

std::filesystem::path ipc_info_temp_path(const std::filesystem::path& path) {
  auto temp = path;
  temp.replace_extension(".json.tmp");
  return temp;
}

std::expected<void, std::string> write_ipc_info(const std::filesystem::path& path, const ipc::IpcInfo& info) {
  if (auto made = make_folders(path.parent_path()); !made) return made;
  auto text = json::write_pretty_text(info);
  if (!text) return std::unexpected("cannot serialise " + path.string() + ": " + text.error().message());
  auto written = platform::write_file_atomic(path, *text, 0600, {.temp_path = ipc_info_temp_path(path)});
  if (!written) return std::unexpected(written.error().message());
  return {};
}

std::optional<ipc::IpcInfo> read_ipc_info(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  // One byte over the limit tells a full record from an oversized one: 4096 bytes pass, 4097 are
  // refused. A shorter file sets eof and fail, so only bad() counts as an error.
  text.resize(kMaxRecordBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return std::nullopt;
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxRecordBytes) return std::nullopt;
  auto info = json::read_text<ipc::IpcInfo>(text);
  if (!info) return std::nullopt;
  return std::move(*info);
}

}  // namespace nuvex::core::endpoint
