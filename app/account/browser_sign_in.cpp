/*
 * Runs one browser sign-in from start to finish on the calling thread. It claims the program-wide
 * waiting flag, binds the loopback listener, makes a fresh verifier and state, and sends the
 * browser to the service. The callback's code is then exchanged together with the verifier, and
 * the reply is passed on to complete the sign-in. Each step returns its own error text, and the
 * listener and flag are released on every return by their destructors.
 */
#include "app/account/browser_sign_in.hpp"

#include <atomic>

#include "app/account/account_state.hpp"
#include "app/account/password_sign_in.hpp"
#include "app/account/proof_key.hpp"
#include "app/account/service_client.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/url/form_urlencoded.hpp"
#include "nuvex-base/url/url.hpp"

namespace nuvex::app::account {
namespace {

constexpr std::string_view kBrowserLog = "account";
constexpr std::string_view kExchangePath = "/auth/v1/token?grant_type=pkce";

// Whether a browser sign-in of this program waits: the port is one for the whole computer.
std::atomic<bool> g_waiting{false};

// Holds `g_waiting` for one attempt; `held()` is false when another attempt held it first.
class WaitingAttempt {
 public:
  // The exchange sets the flag and reads its old value in one step, so of two threads starting
  // together only one sees false and holds the attempt.
  WaitingAttempt() : held_(!g_waiting.exchange(true)) {}
  WaitingAttempt(const WaitingAttempt&) = delete;
  WaitingAttempt& operator=(const WaitingAttempt&) = delete;
  ~WaitingAttempt() {
    // An attempt that was refused must leave the flag alone, or it would release the hold of the
    // one still waiting.
    if (held_) g_waiting.store(false);
  }
  bool held() const { return held_; }

 private:
  bool held_;
};

}  // namespace

std::string callback_port_taken(std::uint16_t port) {
  return "Port " + std::to_string(port) +
         ", which the browser sign-in needs, is in use on this computer. Try again in a minute, or close the program "
         "that uses it.";
}

std::string redirect_address(std::uint16_t port, std::string_view state) {
  return "http://127.0.0.1:" + std::to_string(port) + std::string(kCallbackPath) + "?state=" + std::string(state);
}

std::string authorization_address(std::string_view endpoint, std::string_view provider, std::string_view redirect,
                                  std::string_view challenge) {
  const std::string base = std::string(endpoint) + "/auth/v1/authorize";
  auto parsed = url::Url::parse(base);
  std::string address = parsed ? parsed->href_without_fragment() : base;
  address += "?";
  // The redirect address has its own `?` and `=`, so it is escaped here as a single value;
  // unescaped, it would blend into this query.
  address += url::serialize_form_urlencoded({{"provider", std::string(provider)},
                                             {"redirect_to", std::string(redirect)},
                                             {"code_challenge", std::string(challenge)},
                                             {"code_challenge_method", "s256"}});
  return address;
}

std::expected<void, std::string> account_oauth(AccountState& account, std::string_view provider,
                                               const BrowserSignInOptions& options) {
  if (provider != "google") return std::unexpected(std::string("Unsupported provider"));
  // Declared before the listener and so destroyed after it: the port is closed before the flag
  // lets another attempt in.
  const WaitingAttempt attempt;
  if (!attempt.held()) return std::unexpected(std::string(kAnotherSignInWaiting));
  // Bound before the browser opens, so that a quick redirect already finds a listening socket.
  auto listener = CallbackListener::bind(options.port);
  if (!listener) {
    const std::string error = listener.error().message();
    log::warn(kBrowserLog, "browser sign-in: the callback port cannot be bound",
              {{"port", options.port}, {"error", error}});
    // Only a port in use gets the advice to wait or close a program; other bind errors are
    // reported with the system's text.
    if (listener.error() == std::errc::address_in_use) return std::unexpected(callback_port_taken(options.port));
    return std::unexpected("The browser sign-in cannot listen on port " + std::to_string(options.port) + ": " + error);
  }
  // The verifier stays in this function until the exchange; the address given to the browser
  // carries only the challenge derived from it.
  const std::string verifier = new_code_verifier();
  auto challenge = code_challenge(verifier);
  if (!challenge) return std::unexpected(challenge.error());
  const std::string state = new_attempt_state();
  const std::string address =
      authorization_address(account.service().endpoint, provider, redirect_address(options.port, state), *challenge);
  // The limit runs from the moment the browser is asked to open.
  const CallbackWait wait{options.clock, options.clock->now() + kCallbackLimit, options.stop};
  log::info(kBrowserLog, "browser sign-in: waiting for the browser");
  // Without an `open_url` the wait still runs, until a callback, the deadline or a stop.
  if (options.open_url) options.open_url(address);
  auto code = serve_oauth_callback(*listener, state, wait);
  if (!code) {
    // Each kind returns, so past this block `code` holds a value.
    switch (code.error().kind) {
      case CallbackFailure::Kind::timed_out: return std::unexpected(std::string("Sign-in timed out"));
      case CallbackFailure::Kind::stopped: return std::unexpected(std::string("Sign-in was not completed"));
      case CallbackFailure::Kind::failed: return std::unexpected(std::move(code.error().text));
    }
  }
  auto reply = post_json(account, kExchangePath, json::Object{{"auth_code", *code}, {"code_verifier", verifier}});
  if (!reply) return std::unexpected(std::move(reply.error()));
  return complete_sign_in(account, *reply);
}

}  // namespace nuvex::app::account
