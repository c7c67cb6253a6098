#include "nuvex-engine/zipdir/remote_zip.hpp"

#include <cstring>
#include <optional>

#include "nuvex-engine/http/remote_reader.hpp"

namespace nuvex::engine::zipdir {

namespace {

// Each read is one `read_exact_at`: one ranged request (continued after a cut).
class RemoteSource final : public ByteSource {
 public:
  RemoteSource(const http::RemoteFile& file, std::stop_token stop) : file_(file), stop_(std::move(stop)) {}

  std::optional<std::size_t> read_at(std::uint64_t offset, std::span<std::byte> into) override {
    auto bytes = file_.read_exact_at(offset, into.size(), stop_);
    if (!bytes) {
      error_ = std::move(bytes.error());
      return std::nullopt;
    }
    const std::size_t n = std::min(bytes->size(), into.size());
    if (n > 0) std::memcpy(into.data(), bytes->data(), n);
    return n;
  }

  std::optional<records::EngineError> error_;

 private:
  const http::RemoteFile& file_;
  std::stop_token stop_;
};

}  // namespace

std::expected<std::vector<ZipEntry>, RemoteListError> list_remote_zip(const http::RemoteFile& file, std::uint64_t size,
                                                                      std::stop_token stop, ReadTally* tally) {
  RemoteSource source(file, std::move(stop));
  auto listed = list_zip(source, size, tally);
  if (listed) return std::move(*listed);
  if (auto* dir = std::get_if<ZipDirError>(&listed.error())) return std::unexpected(*dir);
  return std::unexpected(std::move(*source.error_));
}

}  // namespace nuvex::engine::zipdir
