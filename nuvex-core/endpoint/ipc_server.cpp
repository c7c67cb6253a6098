/*
 * Starts the endpoint and ties its life to an owning object. start_ipc_server draws the token,
 * opens the listener, starts the thread and publishes the file last, so whoever reads the record
 * finds a port that is already listening. stop goes the other way: it shuts the server down, then
 * removes the file.
 */
#include "nuvex-core/endpoint/ipc_server.hpp"

#include <unistd.h>

#include <system_error>
#include <utility>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/endpoint/detail/log_target.hpp"
#include "nuvex-core/endpoint/detail/server.hpp"
#include "nuvex-core/endpoint/ipc_info_file.hpp"
#include "nuvex-core/endpoint/ipc_token.hpp"

namespace nuvex::core::endpoint {

IpcServer::IpcServer(std::shared_ptr<detail::Server> server, ipc::IpcInfo info, std::filesystem::path path)
    : server_(server), ended_(std::move(server)), info_(std::move(info)), path_(std::move(path)) {}

IpcServer::IpcServer(IpcServer&& other) noexcept
    : server_(std::exchange(other.server_, nullptr)),
      ended_(std::exchange(other.ended_, nullptr)),
      info_(std::move(other.info_)),
      path_(std::move(other.path_)) {}

IpcServer& IpcServer::operator=(IpcServer&& other) noexcept {
  if (this != &other) {
    // The server held so far is stopped first, while info_ and path_ still describe it; afterwards
    // its file could no longer be matched by token.
    stop();
    server_ = std::exchange(other.server_, nullptr);
    ended_ = std::exchange(other.ended_, nullptr);
    info_ = std::move(other.info_);
    path_ = std::move(other.path_);
  }
  return *this;
}

IpcServer::~IpcServer() { stop(); }

void IpcServer::stop() {
  // Emptying server_ first makes repeated calls and the destructor harmless, also on a moved-from
  // object. ended_ keeps the server reachable for wait_ended.
  std::shared_ptr<detail::Server> server = std::exchange(server_, nullptr);
  if (!server) return;
  server->shut_down();
  const std::optional<ipc::IpcInfo> published = read_ipc_info(path_);
  if (published && published->token == info_.token) {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
}

bool IpcServer::wait_ended(std::chrono::milliseconds limit) const { return !ended_ || ended_->wait_ended(limit); }

std::expected<IpcServer, std::string> start_ipc_server(std::shared_ptr<IpcHandler> handler,
                                                       const std::filesystem::path& path, std::string_view version) {
  IpcState state{.token = draw_token(), .version = std::string(version), .handler = std::move(handler)};
  // The port stays 0 until listen has bound one; the real number is filled in before the record is
  // written.
  ipc::IpcInfo info{.port = 0, .token = state.token, .pid = static_cast<std::uint32_t>(::getpid()),
                    .version = std::string(version)};
  auto server = detail::Server::listen(std::move(state));
  if (!server) return std::unexpected(server.error());
  info.port = (*server)->port();
  if (auto started = (*server)->start(); !started) {
    (*server)->shut_down();
    return std::unexpected(started.error());
  }
  // The thread is already running and no IpcServer exists yet whose destructor would stop it, so
  // the failure path must shut it down itself.
  if (auto written = write_ipc_info(path, info); !written) {
    (*server)->shut_down();
    return std::unexpected(written.error());
  }
  log::info(detail::kLogTarget, "ipc server listening", {{"port", info.port}});
  return IpcServer(std::move(*server), std::move(info), path);
}

}  // namespace nuvex::core::endpoint
