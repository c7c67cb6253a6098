#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "nuvex-base/ipc/ipc_info.hpp"
#include "nuvex-core/endpoint/ipc_handler.hpp"

namespace nuvex::core::endpoint {

namespace detail {
class Server;
}

// The running loopback endpoint as its owner keeps it: the way to stop it, the record published
// in "ipc.json" and that file's path. Destroying it stops it. Movable, not copyable.
class IpcServer {
 public:
  IpcServer(IpcServer&& other) noexcept;
  IpcServer& operator=(IpcServer&& other) noexcept;
  IpcServer(const IpcServer&) = delete;
  IpcServer& operator=(const IpcServer&) = delete;
  ~IpcServer();

  const ipc::IpcInfo& info() const { return info_; }
  const std::filesystem::path& path() const { return path_; }

  // Stops the endpoint (no new connections from the return on; requests under way finish and
  // their connections close), then deletes "ipc.json" when it still holds this run's token: a
  // later run's file, a missing or an unreadable one is left alone. Later calls do nothing.
  void stop();

  // Whether the server's thread has ended (every connection closed), waiting up to `limit`.
  bool wait_ended(std::chrono::milliseconds limit) const;

 private:
  friend std::expected<IpcServer, std::string> start_ipc_server(std::shared_ptr<IpcHandler> handler,
                                                                 const std::filesystem::path& path,
                                                                 std::string_view version);
  IpcServer(std::shared_ptr<detail::Server> server, ipc::IpcInfo info, std::filesystem::path path);

  std::shared_ptr<detail::Server> server_;  // none once stopped
  std::shared_ptr<detail::Server> ended_;   // kept for wait_ended
  ipc::IpcInfo info_;
  std::filesystem::path path_;
};

// Brings the endpoint up: a fresh token, a listener on 127.0.0.1 at a port the system picks, the
// server's thread, then "ipc.json" at `path` (`write_ipc_info`), and the log line "ipc server
// listening" with the port. When the file cannot be written the server is stopped at once and the
// error returned; a listener that cannot be opened is an error too. The token is never logged.
std::expected<IpcServer, std::string> start_ipc_server(std::shared_ptr<IpcHandler> handler,
                                                       const std::filesystem::path& path, std::string_view version);

}  // namespace nuvex::core::endpoint
