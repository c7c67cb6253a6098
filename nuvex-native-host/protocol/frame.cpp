#include "nuvex-native-host/protocol/frame.hpp"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include <fmt/core.h>

namespace nuvex::native_host::protocol {
namespace {

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);

FrameError io_error(int err) { return FrameError{FrameIo{std::strerror(err)}}; }

// Reads until `size` bytes are in `out` or the stream ends; the count read, or the error.
std::expected<std::size_t, FrameError> read_full(const ReadSome& read_some, char* out, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    auto n = read_some(out + got, size - got);
    if (!n) {
      if (n.error() == EINTR) continue;
      return std::unexpected(io_error(n.error()));
    }
    if (*n == 0) break;
    got += *n;
  }
  return got;
}

template <typename Call>
std::expected<std::size_t, int> system_result(Call call) {
  ssize_t n = call();
  if (n < 0) return std::unexpected(errno);
  return static_cast<std::size_t>(n);
}

}  // namespace

std::string FrameError::message() const {
  struct Text {
    std::string operator()(const FrameIo& e) const { return fmt::format("i/o error: {}", e.cause); }
    std::string operator()(const FrameTooLarge& e) const {
      return fmt::format("frame of {} bytes exceeds the limit", e.length);
    }
    std::string operator()(const FrameTruncated&) const { return "stream ended in the middle of a frame"; }
  };
  return std::visit(Text{}, what);
}

FrameRead read_frame(const ReadSome& read_some) {
  char header[4];
  auto got = read_full(read_some, header, sizeof header);
  if (!got) return std::unexpected(got.error());
  if (*got == 0) return std::optional<std::string>{};
  if (*got < sizeof header) return std::unexpected(FrameError{FrameTruncated{}});
  std::uint32_t length = 0;
  std::memcpy(&length, header, sizeof length);  // native byte order
  if (length > kMaxIncomingPayload) return std::unexpected(FrameError{FrameTooLarge{length}});
  std::string payload(length, '\0');
  got = read_full(read_some, payload.data(), payload.size());
  if (!got) return std::unexpected(got.error());
  if (*got < payload.size()) return std::unexpected(FrameError{FrameTruncated{}});
  return std::optional<std::string>(std::move(payload));
}

std::expected<void, FrameError> write_frame(const WriteSome& write_some, std::string_view payload) {
  if (payload.size() > kMaxOutgoingPayload) return std::unexpected(FrameError{FrameTooLarge{payload.size()}});
  const auto length = static_cast<std::uint32_t>(payload.size());
  std::string buffer(sizeof length + payload.size(), '\0');
  std::memcpy(buffer.data(), &length, sizeof length);
  std::memcpy(buffer.data() + sizeof length, payload.data(), payload.size());
  std::size_t sent = 0;
  while (sent < buffer.size()) {
    auto n = write_some(buffer.data() + sent, buffer.size() - sent);
    if (!n) {
      if (n.error() == EINTR) continue;
      return std::unexpected(io_error(n.error()));
    }
    if (*n == 0) return std::unexpected(FrameError{FrameIo{"the stream took no bytes"}});
    sent += *n;
  }
  // A descriptor has no buffer of its own to flush: every byte has reached the pipe.
  return {};
}

FrameRead read_frame(int fd) {
  return read_frame([fd](char* out, std::size_t size) { return system_result([&] { return ::read(fd, out, size); }); });
}

std::expected<void, FrameError> write_frame(int fd, std::string_view payload) {
  return write_frame(
      [fd](const char* data, std::size_t size) { return system_result([&] { return ::write(fd, data, size); }); },
      payload);
}

}  // namespace nuvex::native_host::protocol
