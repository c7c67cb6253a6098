/*
 * Runs one accepted connection from TLS handshake to close. Each round reads a request head and
 * body, picks and logs the reply under the state lock, turns it into a plan and writes that,
 * looping while the plan keeps the connection open. Bytes past the current request stay in the
 * buffer for the next round. The lock covers decisions, log updates and waits, not socket reads or
 * writes. The shared condition variable both announces changes here and wakes waits here, so each
 * wait rechecks its own predicate.
 */
#include <algorithm>
#include <chrono>
#include <ctime>

#include "nuvex-base/log/logger.hpp"
#include "testing/http_server/detail/request_parser.hpp"
#include "testing/http_server/detail/response_plan.hpp"
#include "testing/http_server/detail/server_state.hpp"
#include "testing/http_server/detail/stream.hpp"

namespace nuvex::testing::http_server::detail {
namespace {

constexpr std::string_view kTarget = "nuvex_testing::http_server::connection";
constexpr std::size_t kMaxHead = 64 * 1024;

std::string http_date() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
  return text;
}

// Picks the reply and content for a request and logs it.
struct Decision {
  std::size_t index = 0;
  Reply reply;
  std::optional<Content> content;
};

// Precedence is the over-limit answer, then a reply for the overall index, then the path's script;
// failing these, the default Reply lets the content decide. With two scripted replies for a path,
// its requests 0 and 1 take them and request 2 gets `then`. Reply and content are copied out, so
// they can be used after the lock is released.
Decision decide(ScriptedServer::State& state, LoggedRequest request) {
  std::lock_guard lock(state.mutex);
  Decision decision;
  // Both counters advance for over-limit requests and index matches too, so such a request also
  // uses up a position in its path's script.
  request.index = state.next_index++;
  request.path_index = state.path_counts[request.path]++;
  if (request.over_connection_limit) {
    decision.reply = state.over_limit_answer;
    decision.reply.close_connection();
  } else if (auto it = state.by_index.find(request.index); it != state.by_index.end()) {
    decision.reply = it->second;
  } else if (auto script = state.scripts.find(request.path); script != state.scripts.end()) {
    const auto& replies = script->second.replies;
    decision.reply = request.path_index < replies.size() ? replies[request.path_index] : script->second.then;
  }
  if (auto it = state.contents.find(request.path); it != state.contents.end()) decision.content = it->second;
  decision.index = request.index;
  state.log.push_back(std::move(request));
  state.changed.notify_all();
  return decision;
}

// Waits up to `pause` unless the server stops first; false when it stopped.
bool pause_unless_stopping(ScriptedServer::State& state, std::chrono::nanoseconds pause) {
  std::unique_lock lock(state.mutex);
  // The predicate ignores wakeups meant for other waiters, so they do not shorten the pause.
  return !state.changed.wait_for(lock, pause, [&] { return state.stopping; });
}

// At a rate of 1000, slices are 50 bytes with 50 ms between them; at a rate of 5 the slice is one
// byte and the pause 200 ms. No pause follows the last slice.
bool send_body(ScriptedServer::State& state, Stream& stream, std::string_view body, std::size_t rate) {
  if (rate == 0) return stream.write_all(body);
  // Twenty slices a second, at least one byte each.
  const std::size_t slice = std::max<std::size_t>(1, rate / 20);
  while (!body.empty()) {
    const auto part = body.substr(0, slice);
    if (!stream.write_all(part)) return false;
    body.remove_prefix(part.size());
    if (body.empty()) break;
    const auto pause = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(static_cast<double>(part.size()) / static_cast<double>(rate)));
    if (!pause_unless_stopping(state, pause)) return false;
  }
  return true;
}

void hold_stalled(ScriptedServer::State& state) {
  std::unique_lock lock(state.mutex);
  // Remembering the current generation ties this wait to the next release; an earlier one does not
  // count. It is read under the same lock that raises `stalled`, so a release made after seeing
  // the count cannot be missed.
  const auto generation = state.release_generation;
  ++state.stalled;
  state.changed.notify_all();
  state.changed.wait(lock, [&] { return state.stopping || state.release_generation != generation; });
  --state.stalled;
  state.changed.notify_all();
}

// Until the test opens the gate (or the server stops); false when it stopped.
bool wait_at_gate(ScriptedServer::State& state, std::size_t gate) {
  std::unique_lock lock(state.mutex);
  // The gate is looked up and not used up here, so one that is already open lets the body through
  // at once.
  state.changed.wait(lock, [&] { return state.stopping || state.open_gates.contains(gate); });
  return !state.stopping;
}

enum class Ending { close, reset };

}  // namespace

void serve_connection(ScriptedServer::State& state, std::size_t id, int fd, bool over_limit) {
  Stream stream(fd, state.ssl_ctx);
  Ending ending = Ending::close;
  const bool tls = state.ssl_ctx != nullptr;
  // A failed handshake still reaches the bookkeeping at the end, so this worker is listed as
  // finished.
  if (!stream.handshake()) {
    log::debug(kTarget, "TLS handshake failed", {{"connection", static_cast<std::uint64_t>(id)}});
  } else {
    std::string buffer;
    char chunk[16 * 1024];
    for (bool open = true; open;) {
      std::size_t head_end;
      // The buffer is searched before reading, so a request that arrived along with the previous
      // one needs no read. Without a blank line by the size limit or the end of input, the
      // connection ends unanswered.
      while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos && buffer.size() <= kMaxHead) {
        const ssize_t n = stream.read(chunk, sizeof chunk);
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
      }
      if (head_end == std::string::npos) break;
      // Parse before erasing: the view points into the buffer, while the parsed request holds its
      // own strings.
      auto request = parse_request_head(std::string_view(buffer).substr(0, head_end));
      buffer.erase(0, head_end + 4);
      if (!request) {
        stream.write_all("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        break;
      }
      const std::size_t body_length = request_body_length(*request);
      // The interim response goes out only while part of the body is missing; a client that has
      // already sent it all gets just the final one.
      if (body_length > buffer.size() && expects_continue(*request) &&
          !stream.write_all("HTTP/1.1 100 Continue\r\n\r\n")) {
        break;
      }
      while (buffer.size() < body_length) {
        const ssize_t n = stream.read(chunk, sizeof chunk);
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
      }
      // If the client stops early, the body is shorter than announced and the request is still
      // logged and answered.
      request->body = buffer.substr(0, body_length);
      buffer.erase(0, std::min(body_length, buffer.size()));
      request->connection = id;
      request->tls = tls;
      request->over_connection_limit = over_limit;

      // `decide` moves the request into the log, which the test may clear, so planning works from
      // this copy.
      const LoggedRequest seen = *request;
      Decision decision = decide(state, std::move(*request));
      const ResponsePlan plan =
          plan_response(seen, decision.reply, decision.content ? &*decision.content : nullptr, http_date());
      {
        std::lock_guard lock(state.mutex);
        // Found by index: the test may have cleared the log meanwhile.
        for (auto it = state.log.rbegin(); it != state.log.rend(); ++it) {
          if (it->index == decision.index) {
            // Zero records that no response was sent. The status is set before any byte is
            // written, so a client that has the response can already find it in the log.
            it->status = plan.reset_first || plan.hold_first ? 0 : plan.status;
            break;
          }
        }
        state.changed.notify_all();
      }
      if (plan.reset_first) {
        ending = Ending::reset;
        break;
      }
      if (plan.hold_first) {
        hold_stalled(state);
        break;
      }
      const std::string_view sent = std::string_view(plan.body).substr(0, plan.send_bytes);
      // Clamping keeps the later substr in range: a gate after 10 bytes with 4 to send lets 4 out,
      // then waits with nothing left.
      const std::size_t before_gate = plan.gate ? std::min(plan.gate->after, sent.size()) : sent.size();
      if (!stream.write_all(serialize_head(plan)) ||
          !send_body(state, stream, sent.substr(0, before_gate), plan.trickle_rate)) {
        break;
      }
      if (plan.gate && (!wait_at_gate(state, plan.gate->number) ||
                        !send_body(state, stream, sent.substr(before_gate), plan.trickle_rate))) {
        break;
      }
      if (plan.end == BodyEnd::stall) hold_stalled(state);
      if (plan.end == BodyEnd::reset) ending = Ending::reset;
      open = !plan.close_after;
    }
  }
  {
    // The id leaves `open` before the descriptor is closed; afterwards the system may reuse the
    // number, and the entry would name another socket.
    std::lock_guard lock(state.mutex);
    state.open.erase(id);
    state.finished.push_back(id);
    state.changed.notify_all();
  }
  if (ending == Ending::reset) {
    stream.reset();
  } else {
    stream.close();
  }
}

}  // namespace nuvex::testing::http_server::detail
