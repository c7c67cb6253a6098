#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands/app_handle.hpp"
#include "app/host/main_thread.hpp"
#include "app/host/page_events.hpp"
#include "nuvex-base/json/value.hpp"

// The test bridge's server (Boost.Beast on a thread of its own, "vandu-bridge"): the page bundle
// over HTTP, the WebSocket /bridge?label=L&token=T on which a page invokes commands and receives
// events as in a window (app/README.md, "The test bridge"), and the WebSocket /control?token=T on
// which the test hears of the virtual windows, queues the answers of dialogs and has the run's
// account write this computer's device row.
namespace nuvex::app::testbridge {

// The bytes of a bundle path (as `shell::page_path` gives it); none when there is no such file.
using PageFiles = std::function<std::optional<std::string>(const std::string& path)>;

// The test's side of the virtual windows.
struct BridgeControl {
  // The frames a new control connection gets first: one "opened" (and "shown") per window there is.
  std::function<std::vector<std::string>()> snapshot;
  // Queues the answer of the next dialog (a frame {"dialog": ANSWER}).
  std::function<void(json::Value answer)> queue_dialog_answer;
  // Writes this computer's device row with the run's account, away from the server's thread
  // (a frame {"account": "register_device"}); when that has ended the control connections get
  // {"account": "device registered"}, whatever the service answered.
  std::function<void()> register_device;
};

// The control frame of a change of a window: {"window": CHANGE, "label": L, "route": R}.
std::string window_frame(std::string_view change, const std::string& label, const std::string& route);

struct BridgeOptions {
  std::string address = "127.0.0.1";  // a loopback address only
  std::uint16_t port = 0;             // 0: any free port
  std::string token;                  // required on every bridge connection
  PageFiles files;
  std::shared_ptr<commands::AppHandle> app;
  host::MainThread* main = nullptr;   // where calls start (synchronous commands run there)
  host::PageEvents* events = nullptr; // where the connected pages register; outlives the server
  BridgeControl control;
};

class BridgeServer {
 public:
  // Binds and starts serving; the failure's text when the address is not loopback or cannot be bound.
  static std::expected<std::unique_ptr<BridgeServer>, std::string> start(BridgeOptions options);
  ~BridgeServer();  // stops serving and waits for the thread
  BridgeServer(const BridgeServer&) = delete;
  BridgeServer& operator=(const BridgeServer&) = delete;

  std::uint16_t port() const;
  // The server's own origin, "http://127.0.0.1:PORT": the only Origin a bridge connection may carry.
  std::string origin() const;
  // Sends a frame to every control connection; any thread.
  void broadcast_control(std::string frame);

  struct Impl;

 private:
  explicit BridgeServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace nuvex::app::testbridge
