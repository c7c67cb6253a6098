#include "nuvex-core/manager/jobs/merge_space.hpp"

#include <system_error>

#include "nuvex-core/manager/placement/free_space.hpp"

namespace nuvex::core::manager::jobs {

std::expected<void, engine::records::NotEnoughSpace> check_merge_space(
    std::span<const std::optional<std::filesystem::path>> stream_files, const std::filesystem::path& output,
    const FreeSpaceQuery& free_space) {
  std::uint64_t needed = kMergeHeadroom;
  for (const auto& file : stream_files) {
    if (!file) continue;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(*file, ec);
    if (!ec) needed += static_cast<std::uint64_t>(size);
  }
  std::filesystem::path folder = output.parent_path();
  if (folder.empty()) folder = ".";
  const std::optional<std::uint64_t> free = free_space ? free_space(folder) : placement::free_space_at(folder);
  if (free && *free < needed) return std::unexpected(engine::records::NotEnoughSpace{needed, *free});
  return {};
}

}  // namespace nuvex::core::manager::jobs
