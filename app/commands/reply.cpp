#include "app/commands/reply.hpp"

namespace nuvex::app::commands {

ReplyChannel::~ReplyChannel() {
  if (!settle_ || settled_) return;
  try {
    settle(ErrorReply{std::string(kNoReplyText)});
  } catch (...) {
    // A bridge that throws while it answers has nothing left to answer.
  }
}

bool ReplyChannel::settle(Reply reply) {
  if (settled_ || !settle_) return false;
  settled_ = true;
  Settle settle = std::move(settle_);
  settle_ = nullptr;
  settle(std::move(reply));
  return true;
}

}  // namespace nuvex::app::commands
