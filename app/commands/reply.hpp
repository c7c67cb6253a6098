#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// What a command answers the page that invoked it, and the one-shot channel it travels on.
namespace nuvex::app::commands {

// A JSON value, as text.
struct JsonReply {
  std::string text;
  friend bool operator==(const JsonReply&, const JsonReply&) = default;
};
// Raw bytes, for the page to take as an array buffer.
struct BytesReply {
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const BytesReply&, const BytesReply&) = default;
};
// A refusal: the error text.
struct ErrorReply {
  std::string text;
  friend bool operator==(const ErrorReply&, const ErrorReply&) = default;
};

using Reply = std::variant<JsonReply, BytesReply, ErrorReply>;

// The text an unsettled channel rejects with when it goes away.
inline constexpr std::string_view kNoReplyText = "the command ended without a reply";

// Settles the page's pending call exactly once: the first settle() passes its reply on, later
// ones are dropped. A channel dropped unsettled rejects the call with kNoReplyText, so no call
// waits for ever. Move-only.
class ReplyChannel {
 public:
  using Settle = std::function<void(Reply)>;

  explicit ReplyChannel(Settle settle) : settle_(std::move(settle)) {}
  ReplyChannel(ReplyChannel&& other) noexcept : settle_(std::move(other.settle_)), settled_(other.settled_) {
    other.settle_ = nullptr;
  }
  ReplyChannel& operator=(ReplyChannel&&) = delete;
  ReplyChannel(const ReplyChannel&) = delete;
  ReplyChannel& operator=(const ReplyChannel&) = delete;
  ~ReplyChannel();

  // Passes the reply on, the first time only; true when this call settled the channel.
  bool settle(Reply reply);
  bool settled() const { return settled_; }

 private:
  Settle settle_;
  bool settled_ = false;
};

}  // namespace nuvex::app::commands
