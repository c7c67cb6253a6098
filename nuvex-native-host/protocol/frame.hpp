#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// Native-messaging frames: a 4-byte payload length in the machine's byte order, then the payload.
namespace nuvex::native_host::protocol {

// The largest payload accepted from the browser (64 MiB).
inline constexpr std::uint64_t kMaxIncomingPayload = 67'108'864;
// Payloads written to the browser stay below 1 MiB.
inline constexpr std::uint64_t kMaxOutgoingPayload = 1'048'575;

struct FrameIo {
  std::string cause;  // the system's text
};
struct FrameTooLarge {
  std::uint64_t length;
};
struct FrameTruncated {};

// A failed read or write of a frame.
struct FrameError {
  std::variant<FrameIo, FrameTooLarge, FrameTruncated> what;
  // "i/o error: {}", "frame of {} bytes exceeds the limit", "stream ended in the middle of a frame".
  std::string message() const;
};

// A payload, or none at the end of input (the stream ended before the first byte of a frame).
using FrameRead = std::expected<std::optional<std::string>, FrameError>;

// One read or write call of a stream, as read(2) and write(2) make it: the count of bytes moved
// (0 from a read: the end of the stream), or the errno value of the failure.
using ReadSome = std::function<std::expected<std::size_t, int>(char* out, std::size_t size)>;
using WriteSome = std::function<std::expected<std::size_t, int>(const char* data, std::size_t size)>;

// Reads the next frame, repeating interrupted (EINTR) and short reads. A length above
// kMaxIncomingPayload is refused before anything is reserved, and its payload is left unread.
FrameRead read_frame(const ReadSome& read_some);
// Writes one frame as one buffer, continuing interrupted and short writes. A payload longer than
// kMaxOutgoingPayload is refused with nothing written.
std::expected<void, FrameError> write_frame(const WriteSome& write_some, std::string_view payload);

// The same on a file descriptor. Reads the next frame from `fd`, repeating interrupted and short reads. A length above
// kMaxIncomingPayload is refused before anything is reserved, and its payload is left unread.
FrameRead read_frame(int fd);

// Writes one frame to `fd` as one buffer, continuing short writes. A payload longer than
// kMaxOutgoingPayload is refused with nothing written.
std::expected<void, FrameError> write_frame(int fd, std::string_view payload);

}  // namespace nuvex::native_host::protocol
