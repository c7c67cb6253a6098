/*
 * Serves the browser's requests over standard input and output until the input ends or breaks.
 * `run_host` vets the caller, prepares the client and the writer, then reads frames in turn and
 * normally gives each to a worker thread, which builds a reply with `handle_message` and writes it
 * with `send_reply`. Workers share one client and one writer, so replies may leave in a different
 * order from the requests, and the id in a reply ties it to its request. Before returning, the
 * loop joins the workers that are left.
 */
#include "nuvex-native-host/host/message_loop.hpp"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/platform/data_folder.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-native-host/host/caller_check.hpp"
#include "nuvex-native-host/host/duration_text.hpp"
#include "nuvex-native-host/host/host_log.hpp"
#include "nuvex-native-host/host/version.hpp"
#include "nuvex-native-host/host/watch_executable.hpp"
#include "nuvex-native-host/paths/app_path.hpp"
#include "nuvex-native-host/paths/data_dir.hpp"
#include "nuvex-native-host/protocol/error_code.hpp"
#include "nuvex-native-host/protocol/frame.hpp"
#include "nuvex-native-host/protocol/reply.hpp"
#include "nuvex-native-host/protocol/request.hpp"

namespace nuvex::native_host::host {
namespace {

using protocol::ErrorCode;
using namespace std::chrono_literals;

constexpr std::string_view kHostPing = "hostPing";
constexpr std::string_view kProbeVideo = "probeVideo";
constexpr std::size_t kReplyLimit = 1'048'576;
constexpr std::string_view kBareHostName = "vandu-native-host";

json::Value host_ping_reply(const json::Value& id) {
  json::Object host{{"version", json::Value(kHostVersion)}};
  return json::Object{{"host", std::move(host)}, {"id", id}, {"ok", true}};
}

// A request thread and whether it has finished.
struct Worker {
  // The flag is held by pointer because the thread and this record both use it, and the record may
  // move when the vector grows or is pruned.
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> done;
};

}  // namespace

std::chrono::milliseconds request_time_out(std::string_view type) {
  return type == kProbeVideo ? std::chrono::milliseconds(90s) : std::chrono::milliseconds(20s);
}

// Bad JSON, a bad request and a ping are answered before the application is contacted; a failed
// forward becomes an error reply under the request's id.
json::Value handle_message(AppClient& client, std::string_view payload) {
  auto message = json::parse(payload);
  if (!message) return protocol::error_reply(nullptr, ErrorCode::bad_json, protocol::invalid_json_message(message.error().message()));
  auto request = protocol::validate_request(*message);
  if (!request) return protocol::error_reply(request.error().id, ErrorCode::bad_request, request.error().message);
  if (request->type == kHostPing) return host_ping_reply(request->id);

  const auto* no_launch = message->find("noLaunch");
  // Only a `noLaunch` that reads as the boolean true forbids a launch; a missing member or false
  // permits it.
  bool may_launch = !(no_launch && no_launch->as_bool() && *no_launch->as_bool());
  auto timeout = request_time_out(request->type);
  auto started = std::chrono::steady_clock::now();
  // The payload goes on as received, not re-encoded from the parsed message.
  auto answer = client.forward(payload, timeout, may_launch);
  json::Value reply;
  if (!answer) {
    host_log(LogLevel::info, fmt::format("{} {} failed: {} {}", request->type, json::to_text(request->id),
                                         protocol::code_text(answer.error().code), answer.error().message));
    reply = protocol::error_reply(request->id, answer.error().code, answer.error().message);
  } else {
    reply = protocol::shape_reply(request->id, std::move(*answer));
  }
  if (host_debug_enabled()) {
    host_log(LogLevel::debug, fmt::format("{} {} answered in {}", request->type, json::to_text(request->id),
                                          elapsed_text(std::chrono::steady_clock::now() - started)));
  }
  return reply;
}

void send_reply(protocol::ReplyWriter& writer, const json::Value& reply) {
  auto text = protocol::encode_reply(reply);
  // The size counts the encoded text: 1,048,575 bytes pass, while 1,048,576 are replaced by an
  // error that states the size.
  if (text.size() >= kReplyLimit) {
    const auto* id = reply.find("id");
    text = protocol::encode_reply(protocol::error_reply(id ? *id : json::Value(nullptr), ErrorCode::reply_too_large,
                                                        protocol::reply_too_large_message(text.size())));
  }
  if (auto written = writer.write(text); !written) {
    host_log(LogLevel::error, "writing reply failed: " + written.error().message());
  }
}

void run_message_worker(const std::string& payload, AppClient& client, protocol::ReplyWriter& writer) {
  send_reply(writer, handle_message(client, payload));
}

int run_host(const std::optional<std::string>& caller) {
  host_log(LogLevel::info, fmt::format("host {} started (caller: {})", kHostVersion, caller.value_or("-")));
  platform::ProcessEnvironment env;
  auto program = platform::program_path().value_or(std::filesystem::path(kBareHostName));
  auto data_dir = paths::resolve_data_dir(env, program);
  auto extra = served_extra_ids(env.get(kExtraIdsVariable), paths::native_messaging_dir(data_dir));
  // The check comes before the input is read, the output claimed or the application's client
  // built, so a refused caller leaves nothing but log lines.
  if (!is_allowed_caller(caller, extra)) {
    host_log(LogLevel::info, fmt::format("caller {} is not VANDU's extension; exiting", caller.value_or("-")));
    return 1;
  }

  // A browser that went away must turn a reply's write into an error, not end the process.
  ::signal(SIGPIPE, SIG_IGN);
  AppClient client(paths::ipc_json_path(data_dir), paths::resolve_app_path(env, program));
  auto frames = protocol::claim_frame_output();
  if (!frames) host_log(LogLevel::error, "cannot set standard output aside: " + frames.error());
  // Shared ownership lets the watch thread, which is detached, go on using the writer after this
  // function returns. If the output could not be claimed, a duplicate of standard output serves
  // instead.
  auto writer = std::make_shared<protocol::ReplyWriter>(frames ? *frames : ::dup(STDOUT_FILENO));
  watch_executable(program, writer);

  int status = 0;
  std::vector<Worker> workers;
  for (;;) {
    auto frame = protocol::read_frame(STDIN_FILENO);
    // Three results are told apart: a frame, a clean end (a result holding no frame) and an error.
    if (frame && *frame) {
      // Finished threads are joined when a new frame arrives, so a long session does not pile them
      // up; a set flag means the join hardly waits.
      std::erase_if(workers, [](Worker& w) {
        if (!w.done->load()) return false;
        w.thread.join();
        return true;
      });
      auto done = std::make_shared<std::atomic<bool>>(false);
      try {
        workers.push_back(Worker{std::thread([payload = std::move(**frame), &client, writer, done] {
                                   run_message_worker(payload, client, *writer);
                                   done->store(true);
                                 }),
                                 done});
      } catch (const std::system_error&) {
        // No thread to be had: the request is answered here, before the next one is read.
        run_message_worker(**frame, client, *writer);
      }
      continue;
    }
    if (frame) break;  // the input ended between frames
    const auto& what = frame.error().what;
    if (const auto* io = std::get_if<protocol::FrameIo>(&what)) {
      host_log(LogLevel::error, "stdin read error: " + io->cause);
    } else if (const auto* big = std::get_if<protocol::FrameTooLarge>(&what)) {
      host_log(LogLevel::error, fmt::format("incoming frame of {} bytes exceeds 64 MiB", big->length));
      // No payload was parsed, so there is no id to quote and the reply carries null.
      send_reply(*writer, protocol::error_reply(nullptr, ErrorCode::too_large,
                                                protocol::message_too_large_message(big->length)));
      status = 1;
    } else {
      host_log(LogLevel::error, "stdin closed in the middle of a frame");
    }
    break;
  }
  // Workers hold a reference to `client`, a local of this function, so the function must not
  // return while one still runs.
  for (auto& w : workers) w.thread.join();
  host_log(LogLevel::debug, fmt::format("host exiting with {}", status));
  return status;
}

}  // namespace nuvex::native_host::host
